# The pack's one program through the whole chain on the Wine machine: the small sample pack's
# Unfurl.exe (add_pack) writes its payload, the real UnRAR.exe unpacks the archive, the machine's
# own RUNDLL32.exe runs MagicDel of the real TidyDll.dll, which starts the real Patch.exe and then
# removes the working folder and itself.
#
# One more launcher carries the same archive with texts that leave the running-suite checks on (no
# pack code), for the runs that meet a suite window.
get_target_property(e2e_pack_unfurl helpfiles_small PACK_UNFURL)
get_target_property(e2e_pack_stage helpfiles_small_archive PACK_STAGE)
get_target_property(e2e_pack_archive helpfiles_small_archive PACK_ARCHIVE)
set(e2e_open_texts ${CMAKE_CURRENT_BINARY_DIR}/e2e-payloads/open/DialogText.ini)
add_dialog_texts(e2e_open_texts SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/launcher/DialogText.open.utf8.ini
                 OUTPUT ${e2e_open_texts})
add_unfurl(e2e_unfurl_open ARCHIVE ${e2e_pack_archive} TIDY $<TARGET_FILE:TidyDll> TEXTS ${e2e_open_texts}
           EXTRACTOR $<TARGET_FILE:UnRAR> DEPENDS helpfiles_small_archive e2e_open_texts TidyDll UnRAR)

cmake_path(GET e2e_pack_unfurl PARENT_PATH e2e_pack_folder)

add_executable(e2e_test e2e/chain_test.cpp win32/unfurl_run.cpp)
target_link_libraries(e2e_test PRIVATE launcher_rules test_support GTest::gtest_main)
add_dependencies(e2e_test helpfiles_small e2e_unfurl_open child_program box_child)
target_compile_definitions(e2e_test PRIVATE TEST_PICTURES_DIR="${WINE_BENCH_DIR}/pictures"
    PACK_UNFURL_EXE="${e2e_pack_unfurl}" OPEN_UNFURL_EXE="$<TARGET_FILE:e2e_unfurl_open>"
    PACK_STAGE_DIR="${e2e_pack_stage}" PACK_ARCHIVE="${e2e_pack_archive}"
    PACK_DIALOG_TEXTS="${e2e_pack_folder}/DialogText.ini" TIDY_DLL="$<TARGET_FILE:TidyDll>"
    UNRAR_EXE="$<TARGET_FILE:UnRAR>" CHILD_PROGRAM_EXE="$<TARGET_FILE:child_program>"
    BOX_CHILD_EXE="$<TARGET_FILE:box_child>")
add_wine_test(e2e_test DESKTOP)
