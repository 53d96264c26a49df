# The launcher's portable rules: the command-line tail, the language code and text section, the
# old numbering, the pack code, the working folder's names, the launcher's fixed texts and the
# extractor and hand-off command lines. Run natively here and under Wine (win32/launcher.cmake).
# The launcher's folder is added here when the build has not added it already (it builds the
# rules on every preset and the launcher itself on win32 only).
if(NOT TARGET launcher_rules)
    add_subdirectory(${CMAKE_SOURCE_DIR}/launcher ${CMAKE_BINARY_DIR}/launcher)
endif()
add_executable(launch_rules_test ${CMAKE_CURRENT_LIST_DIR}/launch_rules_test.cpp)
target_link_libraries(launch_rules_test PRIVATE launcher_rules GTest::gtest_main)
add_test(NAME launch_rules_test COMMAND launch_rules_test)
