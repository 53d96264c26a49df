# Stops the pack build when the assembled folder STAGE lacks what Patch reads at its root, so that
# a release engineer learns it from the build and not from a user's machine.
#   cmake -DSTAGE=<folder> -DPACK=<name> -P check_pack_folder.cmake
foreach(entry patch.ini patchlang.zh_CN.ini Patch.exe)
    if(NOT EXISTS ${STAGE}/${entry} OR IS_DIRECTORY ${STAGE}/${entry})
        message(FATAL_ERROR "pack ${PACK}: the pack folder has no ${entry} at its root (${STAGE})")
    endif()
endforeach()
if(NOT IS_DIRECTORY ${STAGE}/resource)
    message(FATAL_ERROR "pack ${PACK}: the pack folder has no resource folder at its root (${STAGE})")
endif()
