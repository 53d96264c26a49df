# The cleanup library TidyDll.dll through the Wine machine's own RUNDLL32.exe, with a stand-in for
# Patch.exe that records how it was started, copied into each test's working folder.
add_executable(patch_standin WIN32 ${CMAKE_CURRENT_SOURCE_DIR}/win32/patch_standin.cpp)
# Only the header-only handle owners of common/win.
target_include_directories(patch_standin PRIVATE ${CMAKE_SOURCE_DIR})

add_executable(tidy_test ${CMAKE_CURRENT_SOURCE_DIR}/win32/tidy_test.cpp)
target_link_libraries(tidy_test PRIVATE test_support GTest::gtest_main)
target_compile_definitions(tidy_test PRIVATE TIDY_DLL="$<TARGET_FILE:TidyDll>"
                                             PATCH_STANDIN_EXE="$<TARGET_FILE:patch_standin>")
add_dependencies(tidy_test TidyDll patch_standin)
# Its runs put a Patch.exe and a RUNDLL32.exe on the machine, which the launcher's and the chain's
# tests take for their own (a running Patch.exe ends Unfurl at once): it takes their lock.
add_wine_test(tidy_test DESKTOP)

# The folder rules once more, as the library's compiler and flags build them.
add_executable(tidy_rules_test ${CMAKE_CURRENT_SOURCE_DIR}/unit/tidy_rules_test.cpp)
target_link_libraries(tidy_rules_test PRIVATE tidy_rules GTest::gtest_main)
add_wine_test(tidy_rules_test)

# What the target machines load: a 32-bit image that imports from KERNEL32.dll alone and exports
# MagicDel at ordinal 1 and nothing else.
add_test(NAME tidy_binary
         COMMAND ${CMAKE_SOURCE_DIR}/tidy/check-tidy-binary.sh i686-w64-mingw32-objdump $<TARGET_FILE:TidyDll>)
