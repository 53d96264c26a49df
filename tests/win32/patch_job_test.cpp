// The driver's step order, progress and pauses, with a real window of the test standing in for
// the dialog and the user robot answering the boxes.
#include <gtest/gtest.h>

#include <windows.h>

#include "common/suite/installed_suite.h"
#include "common/suite/product_registry.h"
#include "patch/steps/patch_job.h"
#include "tests/support/host_paths.h"
#include "tests/support/pack_stage.h"
#include "tests/support/stand_in_dialog.h"
#include "tests/support/user_robot.h"

namespace {

// Each test lays out a pack folder from a descriptor, runs one PatchJob on it to the end and
// judges the run by what it leaves: the dialog's progress values, the recorded pauses, the log and
// the registered values. The stage has to come first, because the job works on its context, and
// changes to that context belong before the job is built.
class PatchJobTest : public ::testing::Test {
protected:
    RecordedPauses pauses_;
    UserRobot robot_{OwnProcessBoxes(WindowsPathOfHostFile(TEST_PICTURES_DIR))};
};

TEST_F(PatchJobTest, AnEmptyUpgradeRunsEveryStepAndRecordsTheNewVersion)
{
    PackStage stage(EmptyRunDescriptor("6.1.0400.140ZH"));
    StandInDialog dialog(kTestCaption);
    PatchJob job(stage.context());
    ASSERT_TRUE(job.Apply(dialog.get()));
    // Progress is compared only after the drain, so that values still queued for the window are
    // counted.
    dialog.Drain();
    EXPECT_EQ(dialog.progress, (std::vector<int>{15, 30, 45, 100}));
    EXPECT_EQ(pauses_.lengths(), (std::vector<DWORD>{200, 200, 200, 200}));

    const std::string log = stage.Log();
    // The log opens with two empty lines, so nothing is written ahead of the run's header.
    ASSERT_EQ(log.compare(0, 4, "\r\n\r\n"), 0);
    // The text sought starts inside the header's closing bar, which proves that the version line
    // follows it directly.
    EXPECT_NE(log.find(" ==========\r\n\r\nFrom version 6.1.0305.131ZH --> version 6.1.0400.140ZH\r\n"),
              std::string::npos);
    EXPECT_NE(log.find("Parse jar section.\r\n"), std::string::npos);

    EXPECT_EQ(ReadProductValue(kVersionValue), "6.1.0400.140ZH");
    EXPECT_EQ(ReadProductValue(kJavaHomeValue), stage.installDir() + "\\Jre");
}

TEST_F(PatchJobTest, AResourcePackLeavesTheRegistrationAlone)
{
    // New version "0" marks a resource pack: the old version and the empty Java home both stay.
    PackStage stage(EmptyRunDescriptor("0"));
    StandInDialog dialog(kTestCaption);
    PatchJob job(stage.context());
    ASSERT_TRUE(job.Apply(dialog.get()));
    EXPECT_EQ(ReadProductValue(kVersionValue), "6.1.0305.131ZH");
    EXPECT_EQ(ReadProductValue(kJavaHomeValue), "");
}

TEST_F(PatchJobTest, AJarWithoutAJarToolShows205AndTheRunGoesOn)
{
    PackStage stage(EmptyRunDescriptor("0", "[jar]\r\nname=Tavo_patch.jar\r\n"));
    stage.context().javaHome = "0";  // no runtime, and no jar.exe in the pack folder
    StandInDialog dialog(kTestCaption);
    PatchJob job(stage.context());
    EXPECT_TRUE(job.Apply(dialog.get()));
    // Waiting first also guards the index below, since Seen() may still be empty when Apply
    // returns.
    ASSERT_TRUE(robot_.WaitForBoxes(1, 5000));
    EXPECT_EQ(robot_.Seen()[0].text, StageText(205));
    const std::string log = stage.Log();
    EXPECT_NE(log.find("Parse jar section,name: Tavo_patch.jar \r\njar.exe not found\r\n"), std::string::npos);
}

}  // namespace
