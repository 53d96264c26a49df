# The cleanup library's portable rules: which folder a hand-off command names and whether it is a
# working folder of the launcher. The library's folder is added here when the build has not added
# it already (it builds the rules on every preset and the library itself on win32 only).
if(NOT TARGET tidy_rules)
    add_subdirectory(${CMAKE_SOURCE_DIR}/tidy ${CMAKE_BINARY_DIR}/tidy)
endif()
add_executable(tidy_rules_test ${CMAKE_CURRENT_LIST_DIR}/tidy_rules_test.cpp)
target_link_libraries(tidy_rules_test PRIVATE tidy_rules GTest::gtest_main)
add_test(NAME tidy_rules_test COMMAND tidy_rules_test)
