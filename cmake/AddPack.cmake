# A pack's archive, made by the build.
#
#   add_pack(<name> SOURCE <dir>... [DEPENDS <target>...] [EXCLUDE_FROM_ALL])
#
# Assembles the pack folder ${CMAKE_BINARY_DIR}/packs/<name>/stage from the SOURCE folders (copied
# in the order given, so a later folder's file replaces an earlier one's) and Patch.exe of this
# build, and writes rarpack's archive of it to ${CMAKE_BINARY_DIR}/packs/<name>/patch.rar: the
# archive the launcher carries. The custom target <name>_archive builds it; its property
# PACK_ARCHIVE names the archive and PACK_STAGE the folder. DEPENDS names the targets that write
# into the SOURCE folders (a generated payload, converted texts); files of SOURCE folders that exist
# when CMake runs are dependencies too. The build stops with a message when the folder lacks what
# Patch reads at its root: patch.ini, patchlang.zh_CN.ini and the resource folder.
#
# Needs the build machine's rarpack (RARPACK_EXECUTABLE and its target rarpack_host, from tools/).

function(add_pack name)
    cmake_parse_arguments(ARG "EXCLUDE_FROM_ALL" "" "SOURCE;DEPENDS" ${ARGN})
    if(NOT ARG_SOURCE)
        message(FATAL_ERROR "add_pack(${name}): SOURCE <dir> is required")
    endif()
    if(NOT RARPACK_EXECUTABLE OR NOT TARGET rarpack_host)
        message(FATAL_ERROR "add_pack(${name}): the build machine's rarpack is not part of this build")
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
        COMMAND ${CMAKE_COMMAND} -DSTAGE=${stage} -DPACK=${name} -P ${TAVO_PACK_CHECK}
        COMMAND ${RARPACK_EXECUTABLE} ${archive}.tmp ${stage}
        COMMAND ${CMAKE_COMMAND} -E rename ${archive}.tmp ${archive}
        DEPENDS Patch rarpack_host ${RARPACK_EXECUTABLE} ${ARG_DEPENDS} ${inputs} ${TAVO_PACK_CHECK}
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
    set_target_properties(${name}_archive PROPERTIES PACK_ARCHIVE ${archive} PACK_STAGE ${stage})
endfunction()

set(TAVO_PACK_CHECK ${CMAKE_CURRENT_LIST_DIR}/check_pack_folder.cmake)
