// patchlog.txt on the real file system: appended to, created when missing, never failing aloud.
#include <gtest/gtest.h>

#include <windows.h>

#include "patch/patch_log.h"
#include "patch/run_context.h"
#include "tests/support/temp_folder.h"

namespace {

// The tests write through WriteRunHeader and WriteLog and compare the whole log byte for byte, so
// line ends and non-ASCII bytes count too. The log's place comes from the context's installDir,
// which SetUp points at a temporary folder, and the clock is passed in to make the header
// predictable.
LogTime FixedClock()
{
    // Single digits on purpose: minute 5 and second 3 must come out padded with a blank, as " 5"
    // and " 3".
    return LogTime{2012, 4, 16, 9, 5, 3};
}

class PatchLogTest : public ::testing::Test {
protected:
    void SetUp() override { context_.installDir = suite_.path(); }
    std::string LogBytes() const { return ReadFileBytes(suite_ / "patchlog.txt"); }
    TempFolder suite_;
    RunContext context_;
};

TEST_F(PatchLogTest, ARunBeginsWithItsHeaderAndEveryEntryEndsWithCrLf)
{
    WriteRunHeader(context_, FixedClock);
    WriteLog(context_, "From version 6.1.0305.131ZH --> version 0");
    // An entry that already ends in a line feed still gets its CR LF, giving "\n\r\n".
    WriteLog(context_, "!!Delete file: C:\\a\\\xb2\xe2.txt failed!\n");
    EXPECT_EQ(LogBytes(),
              "\r\n\r\n========== 2012/4/16    9: 5: 3 ==========\r\n\r\n"
              "From version 6.1.0305.131ZH --> version 0\r\n"
              "!!Delete file: C:\\a\\\xb2\xe2.txt failed!\n\r\n");
}

TEST_F(PatchLogTest, EntriesAreAppendedToWhatEarlierRunsWrote)
{
    ASSERT_TRUE(WriteFileBytes(suite_ / "patchlog.txt", "earlier run\r\n"));
    WriteLog(context_, "Set file attribute failed, \nfile name:x");
    EXPECT_EQ(LogBytes(), "earlier run\r\nSet file attribute failed, \nfile name:x\r\n");
}

TEST_F(PatchLogTest, AnUnwritableLogLosesTheEntrySilently)
{
    ASSERT_TRUE(WriteFileBytes(suite_ / "patchlog.txt", "old\r\n"));
    SetFileAttributesA((suite_ / "patchlog.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    WriteLog(context_, "lost");
    // Windows refuses to delete a read-only file, so the attribute must not outlast the test.
    SetFileAttributesA((suite_ / "patchlog.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(LogBytes(), "old\r\n");

    context_.installDir = suite_ / "no such folder";
    WriteLog(context_, "lost too");
    // A missing log file is created, a missing folder is not.
    EXPECT_EQ(GetFileAttributesA((suite_ / "no such folder").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
