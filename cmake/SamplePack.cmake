# The sample pack's generated payload.
#
#   add_sample_payload(<target> OUTPUT <dir> [SCALE <fraction>] [EXCLUDE_FROM_ALL])
#
# Makes the custom target <target>, which writes the help-file pack's payload
# (<dir>/resource/HelpFiles/HelpFiles/..., 40 files, about 100 MB at scale 1) with
# packs/helpfiles/make_payload.py. It runs again when the generator or the scale changes, or
# when its stamp (in the current binary folder, never in <dir>) is gone. Targets that
# read the tree depend on <target>; its folder is the target's property SAMPLE_PAYLOAD_DIR.
# EXCLUDE_FROM_ALL keeps the target out of the default build (the full-size payload).

find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(TAVO_PAYLOAD_GENERATOR ${CMAKE_CURRENT_LIST_DIR}/../packs/helpfiles/make_payload.py)
get_filename_component(TAVO_PAYLOAD_GENERATOR ${TAVO_PAYLOAD_GENERATOR} ABSOLUTE)

function(add_sample_payload target)
    cmake_parse_arguments(ARG "EXCLUDE_FROM_ALL" "OUTPUT;SCALE" "" ${ARGN})
    if(NOT ARG_OUTPUT)
        message(FATAL_ERROR "add_sample_payload(${target}): OUTPUT <dir> is required")
    endif()
    if(NOT DEFINED ARG_SCALE)
        set(ARG_SCALE 1)
    endif()
    # Rewritten only when its content changes, so a new scale makes the tree out of date.
    set(scale_file ${CMAKE_CURRENT_BINARY_DIR}/${target}.scale)
    file(CONFIGURE OUTPUT ${scale_file} CONTENT "${ARG_SCALE}\n")
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.stamp)
    add_custom_command(
        OUTPUT ${stamp}
        COMMAND ${Python3_EXECUTABLE} ${TAVO_PAYLOAD_GENERATOR} ${ARG_OUTPUT} --scale ${ARG_SCALE}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${TAVO_PAYLOAD_GENERATOR} ${scale_file}
        COMMENT "Writing the help-file payload (scale ${ARG_SCALE}) to ${ARG_OUTPUT}"
        VERBATIM)
    if(ARG_EXCLUDE_FROM_ALL)
        add_custom_target(${target} DEPENDS ${stamp})
    else()
        add_custom_target(${target} ALL DEPENDS ${stamp})
    endif()
    set_target_properties(${target} PROPERTIES SAMPLE_PAYLOAD_DIR ${ARG_OUTPUT})
endfunction()
