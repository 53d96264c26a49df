# One Unfurl.exe with its payload bound in.
#
#   add_unfurl(<target> ARCHIVE <file> TIDY <file> TEXTS <file> EXTRACTOR <file>
#              [DEPENDS <target>...] [EXCLUDE_FROM_ALL])
#
# Writes a resource script that names the four files as the launcher's payload resources (type
# "RC_BINARYTYPE", language Chinese PRC): ARCHIVE as 129 (the RAR archive with Patch and the
# pack), TIDY as 131 (the cleanup library), TEXTS as 137 (DialogText.ini, GBK) and EXTRACTOR as
# 148 (UnRAR.exe), and links ${CMAKE_CURRENT_BINARY_DIR}/<target>/Unfurl.exe from the launcher's
# library, its dialog and icon and that script. DEPENDS names the targets that make the four
# files (those named by $<TARGET_FILE:...> among them); the files themselves are dependencies too,
# so a changed payload relinks the launcher.

set(UNFURL_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "The launcher's sources")

function(add_unfurl target)
    cmake_parse_arguments(ARG "EXCLUDE_FROM_ALL" "ARCHIVE;TIDY;TEXTS;EXTRACTOR" "DEPENDS" ${ARGN})
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target})
    set(files)
    set(copies)
    foreach(part ARCHIVE TIDY TEXTS EXTRACTOR)
        if(NOT ARG_${part})
            message(FATAL_ERROR "add_unfurl(${target}): ${part} <file> is required")
        endif()
        if(ARG_${part} MATCHES "^\\$<")
            # A file of this build named by a generator expression ($<TARGET_FILE:...>) cannot be a
            # dependency of the resource script itself. A copy of it, made again whenever the file
            # changes, is bound in instead, so that a rebuilt library or extractor is bound in anew.
            string(TOLOWER ${part} name)
            set(copy ${folder}/${name}.bin)
            add_custom_command(OUTPUT ${copy}
                COMMAND ${CMAKE_COMMAND} -E copy ${ARG_${part}} ${copy}
                DEPENDS ${ARG_${part}}
                VERBATIM)
            set(ARG_${part} ${copy})
            list(APPEND copies ${copy})
        else()
            cmake_path(ABSOLUTE_PATH ARG_${part} BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
        endif()
        list(APPEND files ${ARG_${part}})
    endforeach()

    set(script ${folder}/payload.rc)
    # The paths stand in the script as the resource compiler reads them: forward slashes, quoted.
    string(CONFIGURE [[
#include <windows.h>

#include "launcher/resource_ids.h"

// The payload of this launcher, written by add_unfurl().
LANGUAGE LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED
IDR_PAYLOAD_ARCHIVE RC_BINARYTYPE "@ARG_ARCHIVE@"
IDR_PAYLOAD_TIDY RC_BINARYTYPE "@ARG_TIDY@"
IDR_PAYLOAD_TEXTS RC_BINARYTYPE "@ARG_TEXTS@"
IDR_PAYLOAD_EXTRACTOR RC_BINARYTYPE "@ARG_EXTRACTOR@"
]] content @ONLY)
    file(GENERATE OUTPUT ${script} CONTENT "${content}")

    set(exclude)
    if(ARG_EXCLUDE_FROM_ALL)
        set(exclude EXCLUDE_FROM_ALL)
    endif()
    add_executable(${target} WIN32 ${exclude} ${UNFURL_SOURCE_DIR}/main.cpp ${UNFURL_SOURCE_DIR}/launcher.rc
                   ${script} ${copies})
    target_link_libraries(${target} PRIVATE unfurl_core)
    target_include_directories(${target} PRIVATE ${UNFURL_ART_DIR} ${UNFURL_SOURCE_DIR} ${CMAKE_SOURCE_DIR})
    set_target_properties(${target} PROPERTIES OUTPUT_NAME Unfurl RUNTIME_OUTPUT_DIRECTORY ${folder})
    # The payload makes the image some 100 MB. Aligned to pages in the file, it is mapped from the
    # file when the launcher starts instead of read into memory (Wine reads an image of the usual
    # 512-byte alignment whole), so the archive is written from the file's pages.
    target_link_options(${target} PRIVATE -Wl,--file-alignment,4096)
    set_source_files_properties(${UNFURL_SOURCE_DIR}/launcher.rc TARGET_DIRECTORY ${target}
        PROPERTIES COMPILE_OPTIONS --codepage=936 OBJECT_DEPENDS "${UNFURL_ART_DIR}/unfurl.ico")
    set_source_files_properties(${script} TARGET_DIRECTORY ${target}
        PROPERTIES GENERATED TRUE OBJECT_DEPENDS "${files}")
    add_dependencies(${target} unfurl_art)
    if(ARG_DEPENDS)
        add_dependencies(${target} ${ARG_DEPENDS})
    endif()
endfunction()

# DialogText.ini as a pack carries it, from a readable UTF-8 source with CR LF line ends.
#
#   add_dialog_texts(<target> SOURCE <utf8 file> OUTPUT <file>)
#
# The custom target <target> writes OUTPUT in GBK, the code page of the target systems, as the
# maker's tool writes it; the line ends are the source's.
function(add_dialog_texts target)
    cmake_parse_arguments(ARG "" "SOURCE;OUTPUT" "" ${ARGN})
    cmake_path(ABSOLUTE_PATH ARG_SOURCE BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    cmake_path(GET ARG_OUTPUT PARENT_PATH folder)
    add_custom_command(OUTPUT ${ARG_OUTPUT}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND iconv -f UTF-8 -t GBK -o ${ARG_OUTPUT}.tmp ${ARG_SOURCE}
        COMMAND ${CMAKE_COMMAND} -E rename ${ARG_OUTPUT}.tmp ${ARG_OUTPUT}
        DEPENDS ${ARG_SOURCE}
        COMMENT "Writing ${ARG_OUTPUT} in GBK"
        VERBATIM)
    add_custom_target(${target} DEPENDS ${ARG_OUTPUT})
endfunction()
