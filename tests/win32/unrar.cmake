# UnRAR.exe run as a child process on the bench: archives the test writes with the codec, and the
# small sample pack's archive as the pack build makes it (add_pack in tests/CMakeLists.txt).
get_target_property(unrar_sample_archive helpfiles_small_archive PACK_ARCHIVE)
get_target_property(unrar_sample_folder helpfiles_small_archive PACK_STAGE)

add_executable(unrar_test ${CMAKE_CURRENT_SOURCE_DIR}/win32/unrar_test.cpp)
target_link_libraries(unrar_test PRIVATE rar_format test_support GTest::gtest_main)
target_compile_definitions(unrar_test PRIVATE UNRAR_EXE="$<TARGET_FILE:UnRAR>"
    SAMPLE_PACK_ARCHIVE="${unrar_sample_archive}" SAMPLE_PACK_FOLDER="${unrar_sample_folder}")
add_dependencies(unrar_test UnRAR helpfiles_small_archive)
add_wine_test(unrar_test)

add_test(NAME unrar_binary
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/support/check-windows-binary.sh
                 i686-w64-mingw32-objdump $<TARGET_FILE:UnRAR> console)
