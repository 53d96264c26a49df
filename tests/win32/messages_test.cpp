// The coded message boxes: the code decides the icon (or that nothing is shown), the caption is
// the language caption; the system-error box shows the system's own text for the last error.
#include <gtest/gtest.h>

#include <windows.h>

#include "patch/language_res.h"
#include "patch/messages.h"
#include "patch/run_context.h"
#include "tests/support/host_paths.h"
#include "tests/support/user_robot.h"

namespace {

constexpr char kCaption[] = "\xf6\xab\xcd\xa9Office \xb8\xf6\xc8\xcb\xb0\xe6";  // "霁桐Office 个人版"

class MessagesTest : public ::testing::Test {
protected:
    MessagesTest() : texts_("zh_CN") { texts_.SetText(301, kCaption); }
    void SetUp() override { context_.language = &texts_; }

    LanguageRes texts_;
    RunContext context_;
    UserRobot robot_{OwnProcessBoxes(WindowsPathOfHostFile(TEST_PICTURES_DIR))};
};

TEST_F(MessagesTest, TheCodeDecidesTheIcon)
{
    struct Case {
        int code;
        BoxIcon icon;
    } cases[] = {
        {401, BoxIcon::Information}, {307, BoxIcon::Information}, {101, BoxIcon::Warning},
        {200, BoxIcon::Warning},     {201, BoxIcon::Error},       {204, BoxIcon::Error},
        {300, BoxIcon::Error},
    };
    size_t shown = 0;
    for (const Case& c : cases) {
        ShowMessage(context_, "text " + std::to_string(c.code), c.code);
        ASSERT_TRUE(robot_.WaitForBoxes(++shown, 5000)) << c.code;
        const SeenBox box = robot_.Seen().back();
        EXPECT_EQ(box.text, "text " + std::to_string(c.code));
        EXPECT_EQ(box.caption, kCaption) << c.code;
        EXPECT_EQ(box.icon, c.icon) << c.code;
        EXPECT_EQ(box.buttons.size(), 1u) << c.code;
    }
}

TEST_F(MessagesTest, CodesOutsideTheRangesShowNothing)
{
    for (int code : {100, 301, 350, 400, 402, 999, 0, -1}) ShowMessage(context_, "nothing", code);
    // A box would have been up before the calls returned: they return only when it is closed.
    EXPECT_TRUE(robot_.Seen().empty());
}

TEST_F(MessagesTest, TheSystemErrorBoxShowsTheSystemsText)
{
    char expected[512] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_FILE_NOT_FOUND,
                   MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), expected, sizeof expected, nullptr);
    SetLastError(ERROR_FILE_NOT_FOUND);
    ShowSystemError();
    ASSERT_TRUE(robot_.WaitForBoxes(1, 5000));
    const SeenBox box = robot_.Seen()[0];
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.icon, BoxIcon::Information);
    ASSERT_NE(expected[0], '\0');
    // The box shows the text as the system gives it (a trailing line break is not drawn).
    std::string text = expected;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    std::string shown = box.text;
    while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) shown.pop_back();
    EXPECT_EQ(shown, text);
}

}  // namespace
