// The launcher's dialog from its real template, in the test's own process, with its worker
// writing this program's test payload and running the stand-in extractor: the texts of the chosen
// section, the progress the worker posts, and that neither Enter nor Escape ends it.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "common/ui/modal_dialog.h"
#include "launcher/extract_thread.h"
#include "launcher/launch_context.h"
#include "launcher/payload_resources.h"
#include "launcher/resource_ids.h"
#include "launcher/unfurl_dlg.h"
#include "tests/support/host_paths.h"
#include "tests/support/temp_folder.h"
#include "tests/support/user_robot.h"

namespace {

bool WaitForHandOff(const std::string& record)
{
    for (int i = 0; i < 600; ++i) {
        if (GetFileAttributesA(record.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
        Sleep(50);
    }
    return false;
}

// The dialog with a record of every progress message and of the keys pressed while it ran.
class WatchedUnfurlDlg : public UnfurlDlg {
public:
    using UnfurlDlg::UnfurlDlg;

    std::vector<int> progress;
    bool pressedKeys = false;
    std::string title;  // the window's title and the status line's text after initialisation
    std::string caption;

protected:
    bool OnInitDialog() override
    {
        const bool answer = UnfurlDlg::OnInitDialog();
        char text[256] = {};
        GetWindowTextA(hwnd(), text, sizeof text);
        title = text;
        GetDlgItemTextA(hwnd(), IDC_UNFURL_CAPTION, text, sizeof text);
        caption = text;
        return answer;
    }

    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        if (message == kProgressMessage) {
            progress.push_back(static_cast<int>(wParam));
            if (!pressedKeys) {
                // Enter, Escape and the Close command, as the user would give them.
                pressedKeys = true;
                PostMessageA(hwnd(), WM_COMMAND, IDOK, 0);
                PostMessageA(hwnd(), WM_COMMAND, IDCANCEL, 0);
                PostMessageA(hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
                PostMessageA(hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
                PostMessageA(hwnd(), WM_KEYDOWN, VK_RETURN, 0);
            }
        }
        return UnfurlDlg::OnMessage(message, wParam, lParam, result);
    }
};

// A working folder as start-up leaves it, with DialogText.ini written. This program's payload is
// the shipped texts, the stand-in extractor and cleanup library, and an archive that tells the
// stand-in to unpack nothing.
class UnfurlDialog : public ::testing::Test {
protected:
    UnfurlDialog()
    {
        // A dialog ended by its worker leaves the quit message posted for its caller (twice, as
        // the worker posts it once more as it ends); the launcher then ends, a test goes on.
        MSG message;
        while (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        context_.tempFolder = temp_.path();
        context_.workFolder = temp_ / "TavoPatch1";
        context_.dialogTextPath = context_.workFolder + "\\DialogText.ini";
        context_.extractorPath = context_.workFolder + "\\UnRAR.exe";
        CreateFolders(context_.workFolder);
        DWORD error = 0;
        WriteResourceFile(nullptr, IDR_PAYLOAD_TEXTS, context_.dialogTextPath, error);
    }

    ~UnfurlDialog() override
    {
        // The worker made the working folder the process's current folder.
        SetCurrentDirectoryA(temp_.path().c_str());
        RemoveTree(context_.workFolder);
    }

    TempFolder temp_;
    LaunchContext context_;
};

TEST_F(UnfurlDialog, ShowsTheSectionsTextsAndEndsOnlyOnTheWorkersQuit)
{
    context_.textSection = "SCH";
    UserRobot robot(OwnProcessBoxes(WindowsPathOfHostFile(TEST_PICTURES_DIR)));
    robot.Plan({{"", RobotStep::kNoPress, 0}});
    ExtractWork work(context_);
    WatchedUnfurlDlg dialog(work);
    const DWORD start = GetTickCount();
    EXPECT_EQ(dialog.DoModal(), ModalDialog::kEndedByQuit);
    EXPECT_EQ(work.outcome, ExtractOutcome::HandedOff);
    EXPECT_EQ(dialog.progress, std::vector<int>({15, 30, 60, 100}));
    EXPECT_TRUE(dialog.pressedKeys);
    // The worker's pauses: 500 ms after the archive, 500 ms after the other two, 300 ms before 100.
    EXPECT_GE(GetTickCount() - start, 1300u);
    EXPECT_EQ(GetFileAttributesA((context_.workFolder + "\\patch.rar").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(WaitForHandOff(temp_ / "handoff.txt"));

    // "霁桐Office 个人版资源安装" and "正在解压缩文件，请稍候...".
    EXPECT_EQ(dialog.title, "\xF6\xAB\xCD\xA9Office \xB8\xF6\xC8\xCB\xB0\xE6\xD7\xCA\xD4\xB4\xB0\xB2\xD7\xB0");
    EXPECT_EQ(dialog.caption, "\xD5\xFD\xD4\xDA\xBD\xE2\xD1\xB9\xCB\xF5\xCE\xC4\xBC\xFE\xA3\xAC\xC7\xEB\xC9\xD4\xBA\xF2...");
    const std::vector<SeenBox> seen = robot.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "\xF6\xAB\xCD\xA9Office \xB8\xF6\xC8\xCB\xB0\xE6\xD7\xCA\xD4\xB4\xB0\xB2\xD7\xB0");
    EXPECT_NE(seen[0].text.find("\xD5\xFD\xD4\xDA\xBD\xE2\xD1\xB9\xCB\xF5\xCE\xC4\xBC\xFE\xA3\xAC\xC7\xEB\xC9\xD4\xBA"
                                "\xF2..."),
              std::string::npos)
        << seen[0].text;
    EXPECT_TRUE(seen[0].buttons.empty());
    EXPECT_FALSE(seen[0].picture.empty());
}

TEST_F(UnfurlDialog, WithoutTheSectionTheDialogHasNoTextsAndStillShowsProgress)
{
    context_.textSection = "TCH";
    ExtractWork work(context_);
    WatchedUnfurlDlg dialog(work);
    EXPECT_EQ(dialog.DoModal(), ModalDialog::kEndedByQuit);
    EXPECT_EQ(dialog.title, "");
    EXPECT_EQ(dialog.caption, "");
    EXPECT_EQ(dialog.progress, std::vector<int>({15, 30, 60, 100}));
}

}  // namespace
