# A pack's one program, made by the build: its archive and the launcher that carries it.
#
#   add_pack(<name> SOURCE <dir>... DIALOG_TEXTS <utf8 file> [UNRAR <exe>] [DEPENDS <target>...]
#            [EXCLUDE_FROM_ALL])
#
# Assembles the pack folder ${CMAKE_BINARY_DIR}/packs/<name>/stage from the SOURCE folders (copied
# in the order given, so a later folder's file replaces an earlier one's) and Patch.exe of this
# build, and writes rarpack's archive of it to ${CMAKE_BINARY_DIR}/packs/<name>/patch.rar: the
# archive the launcher carries. The custom target <name>_archive builds it; its property
# PACK_ARCHIVE names the archive and PACK_STAGE the folder. DEPENDS names the targets that write
# into the SOURCE folders (a generated payload, converted texts); files of SOURCE folders that exist
# when CMake runs are dependencies too. Before the archive is written, packcheck reads the folder
# as Patch will and stops the build with one message per problem, naming the file and the key
# (a missing root file, a resource entry that names nothing, counts that disagree with the entries,
# an unknown placeholder, text that is no GBK, a language text the dialogs need).
#
# Then it links the pack's launcher ${CMAKE_BINARY_DIR}/packs/<name>/Unfurl.exe (add_unfurl(), the
# executable target <name>_unfurl) with that archive, this build's TidyDll.dll and the extractor
# bound in. DIALOG_TEXTS is the pack's DialogText.ini as its readable UTF-8 source with CR LF line
# ends, kept beside the pack's other sources; the build writes it in GBK, as the launcher reads it,
# to ${CMAKE_BINARY_DIR}/packs/<name>/DialogText.ini (add_dialog_texts(), target
# <name>_dialog_texts). UNRAR names another extractor than this build's UnRAR.exe (a file, or a
# $<TARGET_FILE:...> whose target DEPENDS names). The custom target <name> builds the launcher and
# all it carries; the property PACK_UNFURL of <name>_archive and of <name> names Unfurl.exe. With
# EXCLUDE_FROM_ALL none of it is part of the default build.
#
# Needs the build machine's rarpack and packcheck (RARPACK_EXECUTABLE, PACKCHECK_EXECUTABLE and
# their targets rarpack_host, packcheck_host, from tools/), and add_unfurl() and
# add_dialog_texts() (launcher/AddUnfurl.cmake).

function(add_pack name)
    cmake_parse_arguments(ARG "EXCLUDE_FROM_ALL" "DIALOG_TEXTS;UNRAR" "SOURCE;DEPENDS" ${ARGN})
    if(NOT ARG_SOURCE)
        message(FATAL_ERROR "add_pack(${name}): SOURCE <dir> is required")
    endif()
    if(NOT ARG_DIALOG_TEXTS)
        message(FATAL_ERROR "add_pack(${name}): DIALOG_TEXTS <utf8 file> is required")
    endif()
    if(NOT COMMAND add_unfurl)
        message(FATAL_ERROR "add_pack(${name}): the launcher (add_unfurl) is not part of this build")
    endif()
    if(NOT RARPACK_EXECUTABLE OR NOT TARGET rarpack_host OR NOT PACKCHECK_EXECUTABLE OR NOT TARGET packcheck_host)
        message(FATAL_ERROR "add_pack(${name}): the build machine's rarpack and packcheck are not part of this build")
    endif()
    set(folder ${CMAKE_BINARY_DIR}/packs/${name})
    set(stage ${folder}/stage)
    set(archive ${folder}/patch.rar)

    set(copies)
    set(inputs)
    foreach(source IN LISTS ARG_SOURCE)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
        list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy_directory ${source} ${stage})
        if(IS_DIRECTORY ${source})
            file(GLOB_RECURSE present CONFIGURE_DEPENDS ${source}/*)
            list(APPEND inputs ${present})
        endif()
    endforeach()

    # The archive is written beside its final name and renamed, so that a failed run never
    # leaves a partial archive that a later build would take for a made one.
    add_custom_command(OUTPUT ${archive}
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage} ${archive}.tmp
        COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
        ${copies}
        COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Patch> ${stage}/Patch.exe
        COMMAND ${PACKCHECK_EXECUTABLE} ${stage}
        COMMAND ${RARPACK_EXECUTABLE} ${archive}.tmp ${stage}
        COMMAND ${CMAKE_COMMAND} -E rename ${archive}.tmp ${archive}
        DEPENDS Patch rarpack_host ${RARPACK_EXECUTABLE} packcheck_host ${PACKCHECK_EXECUTABLE} ${ARG_DEPENDS}
                ${inputs}
        COMMENT "Packing ${name} into ${archive}"
        VERBATIM)
    if(ARG_EXCLUDE_FROM_ALL)
        add_custom_target(${name}_archive DEPENDS ${archive})
    else()
        add_custom_target(${name}_archive ALL DEPENDS ${archive})
    endif()
    if(ARG_DEPENDS)
        add_dependencies(${name}_archive ${ARG_DEPENDS})
    endif()

    # The launcher, with the texts in the code page it reads them in.
    set(texts ${folder}/DialogText.ini)
    add_dialog_texts(${name}_dialog_texts SOURCE ${ARG_DIALOG_TEXTS} OUTPUT ${texts})
    set(extractor $<TARGET_FILE:UnRAR>)
    set(extractor_target UnRAR)
    if(ARG_UNRAR)
        set(extractor ${ARG_UNRAR})
        set(extractor_target)
    endif()
    set(exclude)
    if(ARG_EXCLUDE_FROM_ALL)
        set(exclude EXCLUDE_FROM_ALL)
    endif()
    add_unfurl(${name}_unfurl ARCHIVE ${archive} TIDY $<TARGET_FILE:TidyDll> TEXTS ${texts} EXTRACTOR ${extractor}
               DEPENDS ${name}_archive ${name}_dialog_texts TidyDll ${extractor_target} ${ARG_DEPENDS} ${exclude})
    # Beside the pack's archive, where the pack's maker looks for the program to ship.
    set_target_properties(${name}_unfurl PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${folder})
    set(unfurl ${folder}/Unfurl.exe)
    if(ARG_EXCLUDE_FROM_ALL)
        add_custom_target(${name})
    else()
        add_custom_target(${name} ALL)
    endif()
    add_dependencies(${name} ${name}_unfurl)
    set_target_properties(${name}_archive PROPERTIES PACK_ARCHIVE ${archive} PACK_STAGE ${stage}
                                                     PACK_UNFURL ${unfurl})
    set_target_properties(${name} PROPERTIES PACK_UNFURL ${unfurl})
endfunction()
