# The pack build's check (native tree only): broken copies of a small pack, the sample pack as the
# build assembles it, and the program's exit and messages.
add_executable(packcheck_test ${CMAKE_CURRENT_SOURCE_DIR}/unit/packcheck_test.cpp)
target_include_directories(packcheck_test PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(packcheck_test PRIVATE pack_check GTest::gtest_main)
get_target_property(packcheck_sample_payload helpfiles_payload_small SAMPLE_PAYLOAD_DIR)
target_compile_definitions(packcheck_test PRIVATE
    PACKCHECK_EXE="${PACKCHECK_EXECUTABLE}"
    SAMPLE_PACK_DIR="${SAMPLE_PACK_DIR}"
    SAMPLE_PAYLOAD_DIR="${packcheck_sample_payload}")
add_dependencies(packcheck_test packcheck_host sample_pack_texts helpfiles_payload_small)
add_test(NAME packcheck_test COMMAND packcheck_test)
