// The disk check against the real drives of the Wine machine: C:, the system drive with the space
// of the host, and the bench's 3 MB drive D: (when the test run mounts it).
#include <gtest/gtest.h>

#include <windows.h>

#include "patch/language_res.h"
#include "patch/preflight.h"
#include "patch/run_context.h"
#include "tests/support/host_paths.h"
#include "tests/support/pack_stage.h"
#include "tests/support/temp_folder.h"
#include "tests/support/user_robot.h"

namespace {

// Each disk case writes its needs in megabytes to patch.ini, runs CheckDiskSpace through Check and
// compares both the answer and the boxes shown. Three outcomes are told apart: passed, refused
// with message 101, and refused without a box. Needs that must lie near the limit are computed
// from the free space measured at run time, so they fit whatever host the tests run on. The last
// test covers only how a number is read from patch.ini.
std::int64_t FreeMegabytes(const char* root)
{
    ULARGE_INTEGER available = {};
    // A failed query answers 0, the same as a drive with under one megabyte free; the tests on D:
    // rely on this to skip when the drive is absent.
    if (!GetDiskFreeSpaceExA(root, &available, nullptr, nullptr)) return 0;
    return static_cast<std::int64_t>(available.QuadPart / 1048576u);
}

class CheckDiskSpaceTest : public ::testing::Test {
protected:
    CheckDiskSpaceTest() : texts_("zh_CN")
    {
        // A text of the test's own, so that a box reading "msg101" proves which message was
        // chosen.
        texts_.SetText(101, "msg101");
        context_.programFolder = pack_.path();
        context_.language = &texts_;
    }
    // Runs the check for a suite in `installDir` and needs written as `space`; answers whether it
    // passed, with the boxes it showed since.
    bool Check(const std::string& installDir, const std::string& space, std::vector<std::string>& boxes)
    {
        // The file is written anew for every call, so no need carries over from the case before.
        // An empty `space` leaves the section without keys, and the default needs apply.
        WriteFileBytes(pack_ / "patch.ini", "[space]\r\n" + space);
        context_.installDir = installDir;
        // The robot's list grows through the whole test; only boxes from this index on belong to
        // this call.
        const size_t before = robot_.Seen().size();
        CheckRefusal refusal;
        const bool passed = CheckDiskSpace(context_, refusal);
        // The robot may note the box after the check has returned. A refusal without a message is
        // not waited for, as no box is due.
        if (!passed && refusal.message != 0) robot_.WaitForBoxes(before + 1, 5000);
        boxes.clear();
        const auto seen = robot_.Seen();
        for (size_t i = before; i < seen.size(); ++i) boxes.push_back(seen[i].text);
        EXPECT_EQ(refusal.refused, !passed);
        return passed;
    }

    TempFolder pack_;
    // The context keeps a pointer to these texts, so they are declared before it and destroyed
    // after it.
    LanguageRes texts_;
    RunContext context_;
    UserRobot robot_{OwnProcessBoxes(WindowsPathOfHostFile(TEST_PICTURES_DIR))};
};

TEST_F(CheckDiskSpaceTest, AddsTheNeedsWhenTheSuiteIsOnTheSystemDrive)
{
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    const std::string systemDrive = std::string(windows).substr(0, 3);
    const std::int64_t free = FreeMegabytes(systemDrive.c_str());
    // More than 100 keeps both needs valid alone: with 1000 free they are 950 and 60, each of
    // which fits, while their sum of 1010 is too much by 10. The 50 held back leaves room for the
    // host's free space to shift meanwhile.
    ASSERT_GT(free, 100) << "the bench's system drive";
    // Each need fits alone, both together do not.
    const std::string space = "system_drive=" + std::to_string(free - 50) + "\r\ntvo_dir=60\r\n";
    std::string lower = systemDrive;
    CharLowerA(&lower[0]);
    struct Case {
        const char* what;
        std::string installDir;
        bool passes;
    } cases[] = {
        {"the same drive text", systemDrive + "Program Files\\Suite", false},
        // "c:\" does not hold "C:\": the needs are tested apart, against the same drive.
        {"the drive in other letter case", lower + "program files\\suite", true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> boxes;
        EXPECT_EQ(Check(c.installDir, space, boxes), c.passes) << c.what;
        EXPECT_EQ(boxes, c.passes ? std::vector<std::string>{} : std::vector<std::string>{"msg101"}) << c.what;
    }
    // Without a [space] section the needs are 5 and 30.
    std::vector<std::string> boxes;
    // Together 35, which the assertion above has already shown to fit.
    EXPECT_TRUE(Check(systemDrive + "Suite", "", boxes));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(CheckDiskSpaceTest, TestsTheSuitesOwnDriveApart)
{
    const std::int64_t small = FreeMegabytes("D:\\");
    // Zero means no usable D:, more than 10 some other, larger drive on which the needs below
    // would fit.
    if (small == 0 || small > 10) GTEST_SKIP() << "the bench has no small drive D:";
    struct Case {
        const char* what;
        std::string space;
        bool passes;
        bool message;
    } cases[] = {
        {"room on both", "system_drive=70\r\ntvo_dir=1\r\n", true, false},
        {"too little on the suite's drive", "system_drive=70\r\ntvo_dir=" + std::to_string(small + 1) + "\r\n", false, true},
        {"the default need of 30", "system_drive=70\r\n", false, true},
    };
    // With 2 MB free the second case asks for 3, just over the limit; the default of 30 is beyond
    // any drive that got past the skip.
    for (const Case& c : cases) {
        std::vector<std::string> boxes;
        EXPECT_EQ(Check("D:\\Suite", c.space, boxes), c.passes) << c.what;
        EXPECT_EQ(boxes.size(), c.message ? 1u : 0u) << c.what;
    }
}

TEST_F(CheckDiskSpaceTest, AQueryThatFailsOrADriveUnderOneMegabyteEndsWithoutAWord)
{
    std::vector<std::string> boxes;
    // Placed before the skip, so the failing query is tested even where D: is missing.
    EXPECT_FALSE(Check("Q:\\no such drive", "system_drive=1\r\ntvo_dir=1\r\n", boxes));
    EXPECT_TRUE(boxes.empty());

    const std::int64_t small = FreeMegabytes("D:\\");
    if (small == 0 || small > 10) GTEST_SKIP() << "the bench has no small drive D:";
    // Fill the small drive until less than a megabyte is left.
    ULARGE_INTEGER available = {};
    ASSERT_TRUE(GetDiskFreeSpaceExA("D:\\", &available, nullptr, nullptr));
    const std::string filler = "D:\\filler.bin";
    // Leaves 512 KB, which rounds down to 0 megabytes. The subtraction cannot wrap, because at
    // least one whole megabyte was free above.
    ASSERT_TRUE(WriteFileBytes(filler, std::string(static_cast<size_t>(available.QuadPart) - 512 * 1024, 'f')));
    EXPECT_EQ(FreeMegabytes("D:\\"), 0);
    EXPECT_FALSE(Check("D:\\Suite", "system_drive=1\r\ntvo_dir=1\r\n", boxes));
    EXPECT_TRUE(boxes.empty());
    DeleteFileA(filler.c_str());
}

TEST(ReadPatchIniNumber, TakesTheLeadingDigits)
{
    TempFolder pack;
    RunContext context;
    context.programFolder = pack.path();
    ASSERT_TRUE(WriteFileBytes(pack / "patch.ini", "[space]\r\nsystem_drive=70\r\ntvo_dir=12MB\r\nother=-4\r\nzero=0\r\n"));
    struct Case {
        const char* key;
        std::int64_t value;
    } cases[] = {{"system_drive", 70}, {"tvo_dir", 12}, {"other", 0}, {"zero", 0}, {"missing", 0}};
    // "12MB" gives 12, while "-4" gives 0 because it does not start with a digit. A missing key
    // also gives 0, so the caller cannot tell it from a stored zero.
    for (const Case& c : cases) EXPECT_EQ(ReadPatchIniNumber(context, "space", c.key), c.value) << c.key;
}

}  // namespace
