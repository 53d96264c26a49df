// The driver's step order, progress, pauses and the two worker threads, with a real window of the
// test standing in for the dialog and the user robot answering the boxes.
#include <gtest/gtest.h>

#include <windows.h>

#include "common/win/unique_resource.h"
#include "patch/installed_suite.h"
#include "patch/patch_job.h"
#include "patch/product_registry.h"
#include "patch/run_context.h"
#include "tests/support/host_paths.h"
#include "tests/support/pack_stage.h"
#include "tests/support/user_robot.h"

namespace {

// Kept at namespace scope because the hook is a plain function with no context argument. SetUp
// empties it, so each test sees only its own pauses.
std::vector<DWORD> pauses;

void RecordPause(DWORD ms)
{
    // Runs on whichever thread makes the pause and takes no lock, so a test with a worker thread
    // must wait for that thread to end before reading the list.
    pauses.push_back(ms);
}

// A window of the test's own thread in the place of the dialog: it has the OK and Cancel
// buttons the confirming worker disables, and records the progress it is sent.
class StandInDialog {
public:
    // Windows queues posted messages to the thread that created the window, so the object must be
    // built on the same thread that later calls RunUntilQuit or Drain.
    StandInDialog()
    {
        window_ = CreateWindowExA(0, "STATIC", kTestCaption, WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
        // The menu argument of a child window is its control id, which is how GetDlgItem finds the
        // buttons later. IDOK is 1 and IDCANCEL is 2, so they sit at x = 10 and x = 110.
        for (int id : {IDOK, IDCANCEL}) {
            CreateWindowExA(0, "BUTTON", id == IDOK ? "OK" : "Cancel", WS_CHILD | WS_VISIBLE, 10 + 100 * (id - 1), 100,
                            80, 24, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr),
                            nullptr);
        }
    }
    // Destroying the parent takes both buttons with it. DestroyWindow works only on the thread
    // that created the window.
    ~StandInDialog() { DestroyWindow(window_); }
    HWND get() const { return window_; }
    // Worker threads receive the address of the handle, not its value, so the object has to
    // outlive the thread it is passed to.
    HWND* variable() { return &window_; }

    // Pumps this thread's messages until the worker's WM_QUIT arrives; false on time-out.
    bool RunUntilQuit(DWORD timeoutMs)
    {
        const DWORD start = GetTickCount();
        // The unsigned subtraction stays right when the tick count wraps: a start of 0xFFFFFFF0
        // and a current value of 0x10 give 32 ms.
        while (GetTickCount() - start < timeoutMs) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                // PeekMessage reports WM_QUIT like any other message, unlike GetMessage, which
                // returns zero for it, so it has to be tested for by hand.
                if (msg.message == WM_QUIT) return true;
                if (msg.message == kProgressMessage) progress.push_back(static_cast<int>(msg.wParam));
                DispatchMessageA(&msg);
            }
            // Waits on no handles, only for new input. The 20 ms limit brings the loop back to its
            // time-out check even when nothing arrives, without spinning.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
        return false;
    }
    // Takes the messages already posted (for steps run on the test's own thread).
    void Drain()
    {
        // WM_QUIT is removed and dropped here rather than ending the loop, so the queue is emptied
        // completely.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == kProgressMessage) progress.push_back(static_cast<int>(msg.wParam));
            if (msg.message != WM_QUIT) DispatchMessageA(&msg);
        }
    }

    // Filled only while the test's own thread pumps messages, in order of arrival, so it needs no
    // lock.
    std::vector<int> progress;

private:
    HWND window_ = nullptr;
};

// The extra text lands after the [delfile] keys, so it must open its own section, as "[jar]" does.
// A new version of "0" stands for a pack that leaves the registered version as it is.
std::string Descriptor(const std::string& newVersion, const std::string& more = "")
{
    return "[version]\r\nallowed_version=6.1.0305.131ZH\r\nnew_tvo_version=" + newVersion +
           "\r\njava_version=1.5.0_04\r\n[resource]\r\nresource_num=0\r\n[delfile]\r\ndelfile_num=0\r\n" + more;
}

class PatchDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        pauses.clear();
        SetPauseHook(RecordPause);
    }
    void TearDown() override { SetPauseHook(nullptr); }

    // The fixture is built anew for each test, so the list of seen boxes starts empty every time.
    UserRobot robot_{OwnProcessBoxes(WindowsPathOfHostFile(TEST_PICTURES_DIR))};
};

TEST_F(PatchDriverTest, AnEmptyUpgradeRunsEveryStepAndRecordsTheNewVersion)
{
    PackStage stage(Descriptor("6.1.0400.140ZH"));
    StandInDialog dialog;
    PatchJob job;
    // Apply runs on this thread, so its progress messages stay queued until Drain collects them.
    ASSERT_TRUE(job.Apply(dialog.get()));
    dialog.Drain();
    EXPECT_EQ(dialog.progress, (std::vector<int>{15, 30, 45, 100}));
    EXPECT_EQ(pauses, (std::vector<DWORD>{200, 200, 200, 200}));

    const std::string log = stage.Log();
    ASSERT_EQ(log.compare(0, 4, "\r\n\r\n"), 0);
    EXPECT_NE(log.find(" ==========\r\n\r\nFrom version 6.1.0305.131ZH --> version 6.1.0400.140ZH\r\n"),
              std::string::npos);
    // The step is logged even though the descriptor has no jar section; with one, the line goes on
    // with the package name.
    EXPECT_NE(log.find("Parse jar section.\r\n"), std::string::npos);

    EXPECT_EQ(ReadProductValue(kVersionValue), "6.1.0400.140ZH");
    EXPECT_EQ(ReadProductValue(kJavaHomeValue), stage.installDir() + "\\Jre");
}

TEST_F(PatchDriverTest, AResourcePackLeavesTheRegistrationAlone)
{
    PackStage stage(Descriptor("0"));
    StandInDialog dialog;
    PatchJob job;
    ASSERT_TRUE(job.Apply(dialog.get()));
    EXPECT_EQ(ReadProductValue(kVersionValue), "6.1.0305.131ZH");
    EXPECT_EQ(ReadProductValue(kJavaHomeValue), "");
}

TEST_F(PatchDriverTest, AJarWithoutAJarToolShows205AndTheRunGoesOn)
{
    PackStage stage(Descriptor("0", "[jar]\r\nname=Tavo_patch.jar\r\n"));
    runContext.javaHome = "0";  // no runtime, and no jar.exe in the pack folder
    StandInDialog dialog;
    PatchJob job;
    // A missing jar tool is shown to the user but does not make the run fail.
    EXPECT_TRUE(job.Apply(dialog.get()));
    // Boxes are answered by the robot, so wait for its record; the assertion also guards the index
    // below.
    ASSERT_TRUE(robot_.WaitForBoxes(1, 5000));
    EXPECT_EQ(robot_.Seen()[0].text, StageText(205));
    const std::string log = stage.Log();
    EXPECT_NE(log.find("Parse jar section,name: Tavo_patch.jar \r\njar.exe not found\r\n"), std::string::npos);
}

TEST_F(PatchDriverTest, StepsThisBuildCannotMakeStopTheRunWith208BeforeAnyChange)
{
    struct Case {
        const char* what;
        std::string descriptor;
        bool packJarTool;
    } cases[] = {
        {"jar packages", Descriptor("6.1.0400.140ZH", "[jar]\r\nname=Tavo_patch.jar\r\n"), true},
        {"a deletion list", "[version]\r\nnew_tvo_version=6.1.0400.140ZH\r\n[delfile]\r\ndelfile_num=1\r\nfile1=TARGETDIR\\x\r\n",
         false},
    };
    // One robot serves both cases and its list keeps growing, so the expected count goes 1, then
    // 2, and the newest box is the last.
    size_t boxes = 0;
    for (const Case& c : cases) {
        PackStage stage(c.descriptor);
        runContext.javaHome = "0";
        if (c.packJarTool) {
            // With jar.exe present the run gets past the "not found" outcome of the previous test
            // and reaches message 208. The two bytes only make the file exist.
            ASSERT_TRUE(WriteFileBytes(stage.folder() + "\\jar.exe", "MZ"));
        }
        StandInDialog dialog;
        PatchJob job;
        EXPECT_FALSE(job.Apply(dialog.get())) << c.what;
        ASSERT_TRUE(robot_.WaitForBoxes(++boxes, 5000)) << c.what;
        EXPECT_EQ(robot_.Seen().back().text, StageText(208)) << c.what;
        EXPECT_EQ(ReadProductValue(kVersionValue), "6.1.0305.131ZH") << c.what;
        EXPECT_NE(stage.Log().find("not supported by this build"), std::string::npos) << c.what;
    }
}

TEST_F(PatchDriverTest, TheUpgradeMarkerIsConsumedBeforeTheRun)
{
    PackStage stage(Descriptor("0"));
    const std::string marker = stage.installDir() + kUpgradeMarker;
    ASSERT_TRUE(WriteFileBytes(marker, "[upgrade]\r\n"));
    runContext.silentMode = 1;
    runContext.autoMode = false;
    runContext.resourcePackMode = 1;
    StandInDialog dialog;
    UniqueHandle thread(CreateThread(nullptr, 0, AutoPatchThread, dialog.variable(), 0, nullptr));
    ASSERT_TRUE(dialog.RunUntilQuit(10000));
    // WM_QUIT can arrive before the thread has finished, and closing its handle would not stop it.
    // Waiting makes the recorded pauses complete before they are read.
    WaitForSingleObject(thread.get(), 10000);
    EXPECT_EQ(GetFileAttributesA(marker.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(dialog.progress, (std::vector<int>{15, 30, 45, 100}));
    EXPECT_EQ(pauses.back(), 500u);  // before the single-instance mutex is let go
    EXPECT_TRUE(robot_.Seen().empty());  // no success box in unattended runs

    // A second marker-started run finds no marker: it ends without patching.
    const std::string before = stage.Log();
    StandInDialog again;
    UniqueHandle second(CreateThread(nullptr, 0, AutoPatchThread, again.variable(), 0, nullptr));
    ASSERT_TRUE(again.RunUntilQuit(10000));
    WaitForSingleObject(second.get(), 10000);
    EXPECT_TRUE(again.progress.empty());
    EXPECT_EQ(stage.Log(), before);
}

TEST_F(PatchDriverTest, AnAutoRunLeavesTheMarkerAndLetsGoOfTheMutexAfterSuccess)
{
    PackStage stage(Descriptor("0"));
    const std::string marker = stage.installDir() + kUpgradeMarker;
    ASSERT_TRUE(WriteFileBytes(marker, "[upgrade]\r\n"));
    runContext.silentMode = 1;
    runContext.autoMode = true;
    runContext.resourcePackMode = 1;
    runContext.instanceMutex.reset(CreateMutexA(nullptr, FALSE, "PatchTVOffice"));
    StandInDialog dialog;
    UniqueHandle thread(CreateThread(nullptr, 0, AutoPatchThread, dialog.variable(), 0, nullptr));
    ASSERT_TRUE(dialog.RunUntilQuit(10000));
    WaitForSingleObject(thread.get(), 10000);
    EXPECT_NE(GetFileAttributesA(marker.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(runContext.instanceMutex.valid());
    // A named mutex vanishes when its last handle closes, so failing to open it by name shows that
    // the run really released it.
    UniqueHandle probe(OpenMutexA(SYNCHRONIZE, FALSE, "PatchTVOffice"));
    EXPECT_FALSE(probe.valid());
}

TEST_F(PatchDriverTest, AConfirmedRunDisablesTheButtonsAndThanksTheUser)
{
    PackStage stage(Descriptor("0"));
    StandInDialog dialog;
    UniqueHandle thread(CreateThread(nullptr, 0, ConfirmPatchThread, dialog.variable(), 0, nullptr));
    ASSERT_TRUE(dialog.RunUntilQuit(10000));
    WaitForSingleObject(thread.get(), 10000);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog.get(), IDOK)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog.get(), IDCANCEL)));
    const auto boxes = robot_.Seen();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, StageText(401));
    EXPECT_EQ(boxes[0].icon, BoxIcon::Information);
    EXPECT_EQ(boxes[0].caption, kTestCaption);
}

TEST_F(PatchDriverTest, AFailedConfirmedRunEndsWithItsOwnMessageOnly)
{
    // The pack lists one resource that the test never puts in place, so the run stops after
    // progress 30. The worker must still post WM_QUIT, and the closing message 401 must not follow
    // 205.
    PackStage stage("[version]\r\nnew_tvo_version=0\r\n[resource]\r\nresource_num=1\r\nresource1=missing\r\npath1=TARGETDIR\r\n");
    StandInDialog dialog;
    UniqueHandle thread(CreateThread(nullptr, 0, ConfirmPatchThread, dialog.variable(), 0, nullptr));
    ASSERT_TRUE(dialog.RunUntilQuit(10000));
    WaitForSingleObject(thread.get(), 10000);
    const auto boxes = robot_.Seen();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, StageText(205));
    EXPECT_EQ(dialog.progress, (std::vector<int>{15, 30}));
}

}  // namespace
