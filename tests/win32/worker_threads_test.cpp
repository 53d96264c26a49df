// The two worker threads: the upgrade marker, the single-instance mutex, the closing message and
// the buttons, with a real window of the test standing in for the dialog and the user robot
// answering the boxes.
#include <gtest/gtest.h>

#include <windows.h>

#include "common/suite/installed_suite.h"
#include "common/win/unique_resource.h"
#include "patch/steps/patch_job.h"
#include "patch/worker_threads.h"
#include "tests/support/host_paths.h"
#include "tests/support/pack_stage.h"
#include "tests/support/stand_in_dialog.h"
#include "tests/support/user_robot.h"

namespace {

// Starts `routine` on a thread of its own with `work`, the dialog already set.
UniqueHandle StartWorker(LPTHREAD_START_ROUTINE routine, PatchWork& work, const StandInDialog& dialog)
{
    // The thread receives only the address of `work`, so the window is stored before CreateThread,
    // and `work` must outlive the thread: the tests wait on the returned handle before leaving
    // scope.
    work.dialog = dialog.get();
    return UniqueHandle(CreateThread(nullptr, 0, routine, &work, 0, nullptr));
}

class WorkerThreadsTest : public ::testing::Test {
protected:
    RecordedPauses pauses_;
    UserRobot robot_{OwnProcessBoxes(WindowsPathOfHostFile(TEST_PICTURES_DIR))};
};

TEST_F(WorkerThreadsTest, TheUpgradeMarkerIsConsumedBeforeTheRun)
{
    PackStage stage(EmptyRunDescriptor("0"));
    const std::string marker = stage.installDir() + kUpgradeMarker;
    ASSERT_TRUE(WriteFileBytes(marker, "[upgrade]\r\n"));
    RunContext& context = stage.context();
    context.silentMode = 1;
    // autoMode alone separates this run, which consumes the marker, from the next test's, which
    // leaves it; silentMode and resourcePackMode are the same in both.
    context.autoMode = false;
    context.resourcePackMode = 1;
    StandInDialog dialog(kTestCaption);
    PatchWork work(context, &context.instanceMutex);
    UniqueHandle thread = StartWorker(AutoPatchThread, work, dialog);
    // Messages sent to a window from another thread are handled only while the window's own thread
    // fetches them, so the loop runs first and the wait for the worker follows. The other order
    // could leave both threads waiting.
    ASSERT_TRUE(dialog.RunUntilQuit(10000));
    WaitForSingleObject(thread.get(), 10000);
    EXPECT_EQ(GetFileAttributesA(marker.c_str()), INVALID_FILE_ATTRIBUTES);
    // The reports are compared in full and in order. A run with a missing resource stops after 15
    // and 30, as the last test shows, so 45 and 100 tell that this one got through.
    EXPECT_EQ(dialog.progress, (std::vector<int>{15, 30, 45, 100}));
    EXPECT_EQ(pauses_.lengths().back(), 500u);  // before the single-instance mutex is let go
    EXPECT_TRUE(robot_.Seen().empty());  // no success box in unattended runs

    // A second marker-started run finds no marker: it ends without patching.
    const std::string before = stage.Log();
    StandInDialog again(kTestCaption);
    PatchWork secondWork(context, &context.instanceMutex);
    UniqueHandle second = StartWorker(AutoPatchThread, secondWork, again);
    ASSERT_TRUE(again.RunUntilQuit(10000));
    WaitForSingleObject(second.get(), 10000);
    EXPECT_TRUE(again.progress.empty());
    EXPECT_EQ(stage.Log(), before);
}

TEST_F(WorkerThreadsTest, AnAutoRunLeavesTheMarkerAndLetsGoOfTheMutexAfterSuccess)
{
    PackStage stage(EmptyRunDescriptor("0"));
    const std::string marker = stage.installDir() + kUpgradeMarker;
    ASSERT_TRUE(WriteFileBytes(marker, "[upgrade]\r\n"));
    RunContext& context = stage.context();
    context.silentMode = 1;
    context.autoMode = true;
    context.resourcePackMode = 1;
    // FALSE leaves the mutex without an owner, so what counts is the open handle, which keeps the
    // name in existence.
    context.instanceMutex.reset(CreateMutexA(nullptr, FALSE, "PatchTVOffice"));
    StandInDialog dialog(kTestCaption);
    PatchWork work(context, &context.instanceMutex);
    UniqueHandle thread = StartWorker(AutoPatchThread, work, dialog);
    ASSERT_TRUE(dialog.RunUntilQuit(10000));
    WaitForSingleObject(thread.get(), 10000);
    EXPECT_NE(GetFileAttributesA(marker.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(context.instanceMutex.valid());
    // Windows drops a named mutex with its last handle, so a failed open shows that the worker
    // really closed it and that no duplicate stayed open.
    UniqueHandle probe(OpenMutexA(SYNCHRONIZE, FALSE, "PatchTVOffice"));
    EXPECT_FALSE(probe.valid());
}

TEST_F(WorkerThreadsTest, AConfirmedRunDisablesTheButtonsAndThanksTheUser)
{
    PackStage stage(EmptyRunDescriptor("0"));
    StandInDialog dialog(kTestCaption);
    PatchWork work(stage.context(), nullptr);
    UniqueHandle thread = StartWorker(ConfirmPatchThread, work, dialog);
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

TEST_F(WorkerThreadsTest, AFailedConfirmedRunEndsWithItsOwnMessageOnly)
{
    // The descriptor asks for one resource that the test never puts on the stage, so the run fails
    // after the reports 15 and 30.
    PackStage stage("[version]\r\nnew_tvo_version=0\r\n[resource]\r\nresource_num=1\r\nresource1=missing\r\npath1=TARGETDIR\r\n");
    StandInDialog dialog(kTestCaption);
    PatchWork work(stage.context(), nullptr);
    UniqueHandle thread = StartWorker(ConfirmPatchThread, work, dialog);
    ASSERT_TRUE(dialog.RunUntilQuit(10000));
    WaitForSingleObject(thread.get(), 10000);
    const auto boxes = robot_.Seen();
    // One box in all: text 205, without the closing text 401 that a successful confirmed run
    // shows.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, StageText(205));
    EXPECT_EQ(dialog.progress, (std::vector<int>{15, 30}));
}

}  // namespace
