# The launcher on the Wine machine.
#
# launch_rules_test: the portable rules' tables, as natively.
# launcher_test: the launcher's parts in the test's own process: the payload writer, the
#   workspace and its private folder, the running-suite questions, and the dialog with its worker.
# unfurl_test: real Unfurl.exe builds (add_unfurl) with test payloads, run as child processes with
#   the suite fixture installed and the user robot answering.
add_executable(launch_rules_win32_test unit/launch_rules_test.cpp)
target_link_libraries(launch_rules_win32_test PRIVATE launcher_rules GTest::gtest_main)
add_wine_test(launch_rules_win32_test)

set(launcher_fixtures ${CMAKE_CURRENT_SOURCE_DIR}/fixtures/launcher)
set(launcher_payloads ${CMAKE_CURRENT_BINARY_DIR}/launcher-payloads)

# The stand-ins of the payload's programs: an extractor that does what its "archive" says, and a
# cleanup library that records what RUNDLL32 handed it. A library planted beside the launcher
# under system libraries' names records its own loading.
add_executable(extractor_standin fixtures/extractor_standin.cpp)
add_library(tidy_standin SHARED fixtures/tidy_standin.cpp fixtures/tidy_standin.def)
set_target_properties(tidy_standin PROPERTIES PREFIX "")
add_library(planted_library SHARED fixtures/planted_library.cpp)
set_target_properties(planted_library PROPERTIES PREFIX "")

# DialogText.ini as the sample pack ships it, and one that leaves the running-suite checks and
# the Java-runtime check on.
add_dialog_texts(launcher_shipped_texts SOURCE ${CMAKE_SOURCE_DIR}/packs/helpfiles/DialogText.utf8.ini
                 OUTPUT ${launcher_payloads}/shipped/DialogText.ini)
add_dialog_texts(launcher_open_texts SOURCE ${launcher_fixtures}/DialogText.open.utf8.ini
                 OUTPUT ${launcher_payloads}/open/DialogText.ini)

add_unfurl(unfurl_shipped ARCHIVE ${launcher_fixtures}/archive-whole.txt TIDY $<TARGET_FILE:tidy_standin>
           TEXTS ${launcher_payloads}/shipped/DialogText.ini EXTRACTOR $<TARGET_FILE:extractor_standin>
           DEPENDS launcher_shipped_texts extractor_standin tidy_standin)
add_unfurl(unfurl_open ARCHIVE ${launcher_fixtures}/archive-whole.txt TIDY $<TARGET_FILE:tidy_standin>
           TEXTS ${launcher_payloads}/open/DialogText.ini EXTRACTOR $<TARGET_FILE:extractor_standin>
           DEPENDS launcher_open_texts extractor_standin tidy_standin)
add_unfurl(unfurl_broken ARCHIVE ${launcher_fixtures}/archive-broken.txt TIDY $<TARGET_FILE:tidy_standin>
           TEXTS ${launcher_payloads}/shipped/DialogText.ini EXTRACTOR $<TARGET_FILE:extractor_standin>
           DEPENDS launcher_shipped_texts extractor_standin tidy_standin)

# The in-process tests carry the launcher's dialog and a payload of their own: the shipped texts,
# the stand-ins, and an archive of 9 MB, so that the writer takes more than two chunks, which
# tells the stand-in extractor to unpack nothing.
set(big_payload ${launcher_payloads}/big-archive.bin)
add_custom_command(OUTPUT ${big_payload}
    COMMAND ${Python3_EXECUTABLE} -c "import sys; open(sys.argv[1], 'wb').write(b'exit 0 nothing\\n' + bytes((i * 7 + i // 4096) % 251 for i in range(9 * 1024 * 1024 + 123)))" ${big_payload}
    VERBATIM)
add_custom_target(launcher_big_payload DEPENDS ${big_payload})
string(CONFIGURE [[
#include <windows.h>

#include "launcher/resource_ids.h"

LANGUAGE LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED
IDR_PAYLOAD_ARCHIVE RC_BINARYTYPE "@big_payload@"
IDR_PAYLOAD_TIDY RC_BINARYTYPE "$<TARGET_FILE:tidy_standin>"
IDR_PAYLOAD_TEXTS RC_BINARYTYPE "@launcher_payloads@/shipped/DialogText.ini"
IDR_PAYLOAD_EXTRACTOR RC_BINARYTYPE "$<TARGET_FILE:extractor_standin>"
]] launcher_test_script @ONLY)
file(GENERATE OUTPUT ${launcher_payloads}/launcher_test.rc CONTENT "${launcher_test_script}")
add_executable(launcher_test
    win32/payload_resources_test.cpp
    win32/suite_watch_test.cpp
    win32/unfurl_dlg_test.cpp
    win32/workspace_test.cpp
    win32/unfurl_run.cpp
    ${CMAKE_SOURCE_DIR}/launcher/launcher.rc
    ${launcher_payloads}/launcher_test.rc)
target_link_libraries(launcher_test PRIVATE unfurl_core test_support GTest::gtest_main)
target_include_directories(launcher_test PRIVATE ${UNFURL_ART_DIR} ${CMAKE_SOURCE_DIR}/launcher)
set_source_files_properties(${CMAKE_SOURCE_DIR}/launcher/launcher.rc TARGET_DIRECTORY launcher_test
    PROPERTIES COMPILE_OPTIONS --codepage=936 OBJECT_DEPENDS ${UNFURL_ART_DIR}/unfurl.ico)
set_source_files_properties(${launcher_payloads}/launcher_test.rc TARGET_DIRECTORY launcher_test
    PROPERTIES GENERATED TRUE OBJECT_DEPENDS "${big_payload};${launcher_payloads}/shipped/DialogText.ini")
add_dependencies(launcher_test unfurl_art launcher_big_payload launcher_shipped_texts child_program
                 extractor_standin tidy_standin box_child)
target_compile_definitions(launcher_test PRIVATE TEST_PICTURES_DIR="${WINE_BENCH_DIR}/pictures"
    CHILD_PROGRAM_EXE="$<TARGET_FILE:child_program>" EXTRACTOR_STANDIN_EXE="$<TARGET_FILE:extractor_standin>"
    TIDY_STANDIN_DLL="$<TARGET_FILE:tidy_standin>" BIG_PAYLOAD="${big_payload}"
    BOX_CHILD_EXE="$<TARGET_FILE:box_child>")
add_wine_test(launcher_test DESKTOP)

add_executable(unfurl_test win32/unfurl_app_test.cpp win32/unfurl_run.cpp)
target_link_libraries(unfurl_test PRIVATE launcher_rules test_support GTest::gtest_main)
add_dependencies(unfurl_test unfurl_shipped unfurl_open unfurl_broken child_program planted_library box_child)
target_compile_definitions(unfurl_test PRIVATE TEST_PICTURES_DIR="${WINE_BENCH_DIR}/pictures"
    UNFURL_SHIPPED_EXE="$<TARGET_FILE:unfurl_shipped>" UNFURL_OPEN_EXE="$<TARGET_FILE:unfurl_open>"
    UNFURL_BROKEN_EXE="$<TARGET_FILE:unfurl_broken>" CHILD_PROGRAM_EXE="$<TARGET_FILE:child_program>"
    PLANTED_LIBRARY_DLL="$<TARGET_FILE:planted_library>" BOX_CHILD_EXE="$<TARGET_FILE:box_child>"
    EXTRACTOR_STANDIN_EXE="$<TARGET_FILE:extractor_standin>" TIDY_STANDIN_DLL="$<TARGET_FILE:tidy_standin>"
    ARCHIVE_WHOLE="${launcher_fixtures}/archive-whole.txt")
add_wine_test(unfurl_test DESKTOP)

add_test(NAME unfurl_binary
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/support/check-windows-binary.sh
                 i686-w64-mingw32-objdump $<TARGET_FILE:unfurl_shipped> gui)
