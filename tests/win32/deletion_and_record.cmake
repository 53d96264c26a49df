# The tests of the deletion and record step group: the [delfile] entries of a pack, the rollback
# record unpatch.ini and clean mode. Both install the suite fixture, so they take the desktop lock.
add_executable(deletion_list_test win32/deletion_list_test.cpp)
target_link_libraries(deletion_list_test PRIVATE test_support GTest::gtest_main)
add_wine_test(deletion_list_test DESKTOP)

# Runs the real Patch.exe too: unattended runs that are killed while they save the record, and
# clean mode.
add_executable(unpatch_record_test win32/unpatch_record_test.cpp)
target_link_libraries(unpatch_record_test PRIVATE test_support GTest::gtest_main)
add_dependencies(unpatch_record_test Patch sample_pack_texts)
add_wine_test(unpatch_record_test DESKTOP)
