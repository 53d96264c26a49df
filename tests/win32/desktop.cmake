# The tests of the desktop step group: the steps run against the bench's real registry, shell and
# common application data folder, with a recorder standing in for the suite's link tool Misc.exe
# (the test copies it into the test installation as installDir\System\Misc.exe).
add_executable(misc_recorder WIN32 ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/misc_recorder.cpp)
target_link_libraries(misc_recorder PRIVATE tavo_win)

add_executable(desktop_integration_test ${CMAKE_CURRENT_SOURCE_DIR}/win32/desktop_integration_test.cpp)
target_link_libraries(desktop_integration_test PRIVATE test_support shell32 ole32 user32 GTest::gtest_main)
target_compile_definitions(desktop_integration_test PRIVATE MISC_RECORDER_EXE="$<TARGET_FILE:misc_recorder>")
add_dependencies(desktop_integration_test misc_recorder)
add_wine_test(desktop_integration_test DESKTOP)
