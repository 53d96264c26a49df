# The payload archive's codec and its writer on the host (native tree only): the tables of the
# block layout, the name rules and the reader's refusals; rarpack on real trees; the cross-check
# with an independent reader (bsdtar); and the reader's fuzz target.
add_executable(rar_test
    ${CMAKE_CURRENT_SOURCE_DIR}/unit/rar_codec_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/unit/rar_names_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/unit/rar_pack_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/unit/rar_reader_test.cpp
)
target_include_directories(rar_test PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(rar_test PRIVATE rar_format GTest::gtest_main)
target_compile_definitions(rar_test PRIVATE RARPACK_EXE="${RARPACK_EXECUTABLE}")
add_dependencies(rar_test rarpack_host)
add_test(NAME rar_test COMMAND rar_test)

find_program(BSDTAR_EXECUTABLE bsdtar)
if(BSDTAR_EXECUTABLE)
    add_test(NAME rar_bsdtar_check
             COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/unit/rar_bsdtar_check.py
                     ${RARPACK_EXECUTABLE} ${BSDTAR_EXECUTABLE})
else()
    message(WARNING "No bsdtar (libarchive-tools): rarpack's archives are not cross-checked")
endif()

if(COMMAND add_fuzz_target)
    add_fuzz_library(rar_format_fuzzed FROM rar_format)
    add_fuzz_target(rar_reader_fuzz LIBRARIES rar_format_fuzzed SEEDS rar SECONDS 10 TIMEOUT 2)
endif()
