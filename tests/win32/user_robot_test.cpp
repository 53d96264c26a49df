// The user robot against real boxes on the Wine machine: message boxes and a dialog of this
// process, shown on the main thread while the robot thread answers them, and boxes of another
// process. What it pressed is proven by what MessageBoxA answered; its pictures are read back by
// the system's own image decoder (GDI+).
#include <gtest/gtest.h>

#include <windows.h>

// GDI+ wants the COM declarations that WIN32_LEAN_AND_MEAN leaves out.
#include <objidl.h>

#include <gdiplus.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/win/gdi_objects.h"
#include "common/win/unique_resource.h"
#include "tests/support/child_process.h"
#include "tests/support/host_paths.h"
#include "tests/support/temp_folder.h"
#include "tests/support/user_robot.h"

namespace {

using Buttons = std::vector<std::pair<int, std::string>>;

// GBK: "测试 caption", "安装完成" and the texts Chinese Windows gives the standard buttons.
constexpr char kCaption[] = "\xb2\xe2\xca\xd4 caption";
constexpr char kDone[] = "\xb0\xb2\xd7\xb0\xcd\xea\xb3\xc9";
constexpr char kOk[] = "\xc8\xb7\xb6\xa8";
constexpr char kCancel[] = "\xc8\xa1\xcf\xfb";
constexpr char kYes[] = "\xca\xc7(&Y)";
constexpr char kNo[] = "\xb7\xf1(&N)";
constexpr char kRetry[] = "\xd6\xd8\xca\xd4(&R)";

// What a box answers when nobody pressed anything in time.
constexpr int kGaveUp = 99;
UINT_PTR g_watchdog = 0;

BOOL CALLBACK EndBoxOfThisThread(HWND window, LPARAM)
{
    char name[16] = {};
    GetClassNameA(window, name, sizeof name);
    if (lstrcmpA(name, "#32770") == 0) EndDialog(window, kGaveUp);
    return TRUE;
}

void CALLBACK GiveUp(HWND, UINT, UINT_PTR, DWORD)
{
    KillTimer(nullptr, g_watchdog);
    EnumThreadWindows(GetCurrentThreadId(), EndBoxOfThisThread, 0);
}

// Runs `show` (a modal box on this thread) with a watchdog: when the robot has not answered
// within `limitMs`, the box is ended with kGaveUp, so a failing robot fails the test quickly.
template <typename Show>
int WithWatchdog(DWORD limitMs, Show show)
{
    g_watchdog = SetTimer(nullptr, 0, limitMs, GiveUp);
    int answer = show();
    KillTimer(nullptr, g_watchdog);
    return answer;
}

int ShowBox(const std::string& caption, const std::string& text, UINT flags, DWORD limitMs = 10000)
{
    return WithWatchdog(limitMs, [&] { return MessageBoxA(nullptr, text.c_str(), caption.c_str(), flags); });
}

RobotOptions OwnProcess(const std::string& pictureFolder = std::string(), bool png = true)
{
    RobotOptions options;
    options.processes.push_back(GetCurrentProcessId());
    options.pictureFolder = pictureFolder;
    options.png = png;
    return options;
}

uint32_t BigEndian(const std::string& bytes, size_t at)
{
    auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

uint32_t LittleEndian(const std::string& bytes, size_t at)
{
    auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i])); };
    return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

// The size a picture file says it has, from its header; {0, 0} when it is neither PNG nor BMP.
std::pair<int, int> HeaderSize(const std::string& bytes)
{
    if (bytes.size() > 24 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) == 0 && bytes.compare(12, 4, "IHDR") == 0) {
        return {static_cast<int>(BigEndian(bytes, 16)), static_cast<int>(BigEndian(bytes, 20))};
    }
    if (bytes.size() > 26 && bytes.compare(0, 2, "BM") == 0) {
        return {static_cast<int>(LittleEndian(bytes, 18)), static_cast<int>(LittleEndian(bytes, 22))};
    }
    return {0, 0};
}

// A picture file as GDI+ reads it: pixels as 0xRRGGBB, rows top to bottom; empty when GDI+
// does not take it for an image.
struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;
};

Decoded Decode(const std::string& path)
{
    Decoded decoded;
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return decoded;
    wchar_t wide[MAX_PATH * 2] = {};
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH * 2);
    Gdiplus::GpBitmap* bitmap = nullptr;
    if (Gdiplus::DllExports::GdipCreateBitmapFromFile(wide, &bitmap) == Gdiplus::Ok) {
        UINT width = 0, height = 0;
        Gdiplus::DllExports::GdipGetImageWidth(bitmap, &width);
        Gdiplus::DllExports::GdipGetImageHeight(bitmap, &height);
        decoded.width = static_cast<int>(width);
        decoded.height = static_cast<int>(height);
        for (UINT y = 0; y < height; ++y) {
            for (UINT x = 0; x < width; ++x) {
                Gdiplus::ARGB argb = 0;
                Gdiplus::DllExports::GdipBitmapGetPixel(bitmap, x, y, &argb);
                decoded.rgb.push_back(argb & 0xFFFFFF);
            }
        }
        Gdiplus::DllExports::GdipDisposeImage(bitmap);
    }
    Gdiplus::GdiplusShutdown(token);
    return decoded;
}

uint32_t Rgb(COLORREF color)
{
    return GetRValue(color) << 16 | GetGValue(color) << 8 | GetBValue(color);
}

// A picture of a box, not of an empty place: mostly the face colour of dialogs, with text and
// frame in other colours.
void ExpectPictureOfBox(const SeenBox& box, bool png)
{
    ASSERT_FALSE(box.picture.empty());
    EXPECT_EQ(box.picture.substr(box.picture.size() - 4), png ? ".png" : ".bmp");
    std::string bytes = ReadFileBytes(box.picture);
    int width = box.rect.right - box.rect.left, height = box.rect.bottom - box.rect.top;
    EXPECT_EQ(HeaderSize(bytes), std::make_pair(width, height));
    Decoded decoded = Decode(box.picture);
    ASSERT_EQ(decoded.width, width);
    ASSERT_EQ(decoded.height, height);
    std::map<uint32_t, int> counts;
    for (uint32_t pixel : decoded.rgb) ++counts[pixel];
    auto most = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it) most = it->second > most->second ? it : most;
    EXPECT_EQ(most->first, Rgb(GetSysColor(COLOR_BTNFACE)));
    EXPECT_GE(counts.size(), 8u);
}

TEST(UserRobot, AnswersTheMessageBoxesOfItsOwnProcess)
{
    struct Case {
        UINT flags;
        std::vector<RobotStep> plan;
        BoxIcon icon;
        Buttons buttons;
        int answer;
        int step;
        bool png;
    } cases[] = {
        {MB_ICONINFORMATION, {}, BoxIcon::Information, {{IDOK, kOk}}, IDOK, -1, true},
        {MB_ICONWARNING | MB_OKCANCEL, {{"", IDCANCEL}}, BoxIcon::Warning, {{IDOK, kOk}, {IDCANCEL, kCancel}},
         IDCANCEL, 0, true},
        {MB_ICONERROR | MB_RETRYCANCEL, {{kDone, IDRETRY}}, BoxIcon::Error, {{IDRETRY, kRetry}, {IDCANCEL, kCancel}},
         IDRETRY, 0, false},
        // The step that fits is taken, not the first one.
        {MB_ICONQUESTION | MB_YESNO, {{"other box", IDYES}, {"caption", IDNO}}, BoxIcon::Question,
         {{IDYES, kYes}, {IDNO, kNo}}, IDNO, 1, true},
        // No OK button and no plan: the first button.
        {MB_YESNO, {}, BoxIcon::None, {{IDYES, kYes}, {IDNO, kNo}}, IDYES, -1, false},
        // A step that fits no box leaves the default: OK.
        {MB_OKCANCEL, {{"other box", IDCANCEL}}, BoxIcon::None, {{IDOK, kOk}, {IDCANCEL, kCancel}}, IDOK, -1, true},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << std::hex << c.flags);
        TempFolder pictures;
        UserRobot robot(OwnProcess(pictures.path(), c.png));
        robot.Plan(c.plan);
        std::string text = std::string(kDone) + " text\nsecond line";

        EXPECT_EQ(ShowBox(kCaption, text, c.flags), c.answer);

        ASSERT_TRUE(robot.WaitForBoxes(1, 5000));
        std::vector<SeenBox> seen = robot.Seen();
        ASSERT_EQ(seen.size(), 1u);
        const SeenBox& box = seen[0];
        EXPECT_EQ(box.caption, kCaption);
        EXPECT_EQ(box.text, text);
        EXPECT_EQ(box.icon, c.icon);
        EXPECT_EQ(box.buttons, c.buttons);
        EXPECT_EQ(box.processId, GetCurrentProcessId());
        EXPECT_EQ(box.pressed, c.answer);
        EXPECT_EQ(box.step, c.step);
        EXPECT_TRUE(box.handled);
        // Numbered on across the robots of one test.
        EXPECT_EQ(box.picture, pictures / PictureFileName("UserRobot.AnswersTheMessageBoxesOfItsOwnProcess", ++number,
                                                          kCaption, c.png));
        ExpectPictureOfBox(box, c.png);
    }
}

TEST(UserRobot, RecordsTheBoxesInTheOrderTheyCame)
{
    TempFolder pictures;
    UserRobot robot(OwnProcess(pictures.path()));
    robot.Plan({{"second", IDCANCEL}, {"box", IDNO}});

    EXPECT_EQ(ShowBox("first box", "one", MB_YESNO), IDNO);
    EXPECT_EQ(ShowBox("second box", "two", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(ShowBox("third box", "three", MB_OKCANCEL), IDOK);  // each step serves one box

    ASSERT_TRUE(robot.WaitForBoxes(3, 5000));
    std::vector<SeenBox> seen = robot.Seen();
    ASSERT_EQ(seen.size(), 3u);
    const char* captions[] = {"first box", "second box", "third box"};
    int steps[] = {1, 0, -1};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i].caption, captions[i]);
        EXPECT_EQ(seen[i].step, steps[i]);
        EXPECT_EQ(seen[i].picture, pictures / PictureFileName("UserRobot.RecordsTheBoxesInTheOrderTheyCame",
                                                              static_cast<int>(i) + 1, captions[i], true));
        EXPECT_NE(GetFileAttributesA(seen[i].picture.c_str()), INVALID_FILE_ATTRIBUTES);
    }
    EXPECT_LE(static_cast<LONG>(seen[0].appearedTick - seen[1].appearedTick), 0);
    EXPECT_LE(static_cast<LONG>(seen[1].appearedTick - seen[2].appearedTick), 0);
}

TEST(UserRobot, LeavesABoxUpAsLongAsThePlanSays)
{
    struct Case {
        RobotStep step;
        bool pressUnplanned;
        int answer;
        int pressed;
        DWORD atLeastMs;
    } cases[] = {
        {{"", IDCANCEL, 700}, true, IDCANCEL, IDCANCEL, 700},
        // Never pressed: the box is still up when the watchdog ends it.
        {{"", RobotStep::kNoPress}, true, kGaveUp, 0, 1200},
        {{"other box", IDCANCEL}, false, kGaveUp, 0, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step.match);
        TempFolder pictures;
        RobotOptions options = OwnProcess(pictures.path());
        options.pressUnplanned = c.pressUnplanned;
        UserRobot robot(options);
        robot.Plan({c.step});

        EXPECT_EQ(ShowBox(kCaption, kDone, MB_OKCANCEL | MB_ICONINFORMATION, 1500), c.answer);
        DWORD ended = GetTickCount();

        ASSERT_TRUE(robot.WaitForBoxes(1, 5000));
        SeenBox box = robot.Seen().at(0);
        EXPECT_EQ(box.pressed, c.pressed);
        EXPECT_GE(ended - box.appearedTick, c.atLeastMs);
        ExpectPictureOfBox(box, true);
    }
}

// Once the robot has seen the box captioned "covered box", puts a window over it, as a program
// beside the test might, and keeps it there until the box has gone. Answers whether the screen
// showed the window, not the box, at the box's middle.
struct Cover {
    const UserRobot* robot;
    bool shown;
};

DWORD WINAPI CoverTheBox(void* context)
{
    Cover& cover = *static_cast<Cover*>(context);
    HWND box = nullptr;
    for (int i = 0; i < 500 && box == nullptr; ++i) {
        std::vector<SeenBox> seen = cover.robot->Seen();
        if (!seen.empty()) box = seen[0].window;
        Sleep(10);
    }
    if (box == nullptr) return 0;
    RECT rect = {};
    GetWindowRect(box, &rect);
    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE | SS_BLACKRECT, rect.left - 10, rect.top - 10,
                                  rect.right - rect.left + 20, rect.bottom - rect.top + 20, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    for (DWORD start = GetTickCount(); IsWindow(box) && GetTickCount() - start < 5000;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        if (!cover.shown && GetTickCount() - start >= 100) {
            WindowDc screen(nullptr);
            WindowDc own(window);
            COLORREF middle = GetPixel(screen.get(), (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
            cover.shown = middle == GetPixel(own.get(), 10, 10) && middle != GetSysColor(COLOR_BTNFACE);
        }
        Sleep(10);
    }
    if (window != nullptr) DestroyWindow(window);
    return 0;
}

TEST(UserRobot, PicturesABoxThatAnotherWindowCovers)
{
    TempFolder pictures;
    UserRobot robot(OwnProcess(pictures.path()));
    robot.Plan({{"", IDOK, 600}});
    Cover cover{&robot, false};
    UniqueHandle coverer(CreateThread(nullptr, 0, CoverTheBox, &cover, 0, nullptr));
    ASSERT_TRUE(coverer);

    EXPECT_EQ(ShowBox("covered box", kDone, MB_OK | MB_ICONWARNING), IDOK);
    WaitForSingleObject(coverer.get(), INFINITE);
    ASSERT_TRUE(cover.shown);

    ASSERT_TRUE(robot.WaitForBoxes(1, 5000));
    ExpectPictureOfBox(robot.Seen().at(0), true);
}

// A dialog template built in memory: the header, then each control DWORD-aligned; texts in
// UTF-16 from the ANSI code page, as a compiled resource holds them.
class DialogTemplate {
public:
    DialogTemplate(const std::string& caption, short width, short height)
    {
        Put(DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER);
        Put(0);
        count_ = words_.size();
        words_.push_back(0);
        for (short value : {short(0), short(0), width, height}) words_.push_back(static_cast<WORD>(value));
        words_.push_back(0);  // no menu
        words_.push_back(0);  // the standard dialog class
        PutText(caption);
        words_.push_back(9);
        PutText("MS Shell Dlg");
    }

    // `kind` is the class atom: 0x0080 button, 0x0082 static.
    void Add(WORD kind, DWORD style, short x, short y, short width, short height, WORD id, const std::string& text)
    {
        if (words_.size() % 2 != 0) words_.push_back(0);
        Put(style | WS_CHILD | WS_VISIBLE);
        Put(0);
        for (short value : {x, y, width, height}) words_.push_back(static_cast<WORD>(value));
        words_.push_back(id);
        words_.push_back(0xFFFF);
        words_.push_back(kind);
        PutText(text);
        words_.push_back(0);  // no creation data
        ++words_[count_];
    }

    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    void Put(DWORD value)
    {
        words_.push_back(LOWORD(value));
        words_.push_back(HIWORD(value));
    }
    void PutText(const std::string& text)
    {
        wchar_t wide[256] = {};
        int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide, 256);
        for (int i = 0; i < length; ++i) words_.push_back(static_cast<WORD>(wide[i]));
        if (length == 0) words_.push_back(0);
    }

    std::vector<WORD> words_;
    size_t count_ = 0;
};

constexpr WORD kButton = 0x0080;
constexpr WORD kStatic = 0x0082;
constexpr WORD kIconControl = 1005;

// Shows `icon` (when given) in the icon control and ends with the id of the button clicked.
INT_PTR CALLBACK PlainDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        if (lParam != 0) SendDlgItemMessageA(dialog, kIconControl, STM_SETICON, static_cast<WPARAM>(lParam), 0);
        return TRUE;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) != 1003) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

TEST(UserRobot, AnswersADialog)
{
    // "请选择" in GBK.
    const std::string caption = "\xc7\xeb\xd1\xa1\xd4\xf1 dialog";
    DialogTemplate dialog(caption, 200, 90);
    dialog.Add(kStatic, SS_ICON, 8, 8, 21, 20, kIconControl, "");
    dialog.Add(kStatic, SS_LEFT, 40, 8, 150, 10, 0xFFFF, kDone);
    dialog.Add(kStatic, SS_LEFT, 40, 22, 150, 10, 1002, "second label");
    dialog.Add(kButton, BS_AUTOCHECKBOX | WS_TABSTOP, 40, 36, 150, 10, 1003, "Remember");
    dialog.Add(kButton, BS_PUSHBUTTON | WS_TABSTOP, 10, 66, 55, 16, 1001, "Apply");
    dialog.Add(kButton, BS_DEFPUSHBUTTON | WS_TABSTOP, 72, 66, 55, 16, IDOK, "OK");
    dialog.Add(kButton, BS_PUSHBUTTON | WS_TABSTOP, 134, 66, 55, 16, IDCANCEL, "Cancel");

    struct Case {
        HICON icon;
        BoxIcon seen;
        std::vector<RobotStep> plan;
        int answer;
    } cases[] = {
        {nullptr, BoxIcon::None, {{"dialog", 1001}}, 1001},
        {LoadIconA(nullptr, IDI_QUESTION), BoxIcon::Question, {{"second label", IDCANCEL}}, IDCANCEL},
        // An icon that is none of the box icons; no plan: OK, though it is not the first button.
        {LoadIconA(nullptr, IDI_APPLICATION), BoxIcon::Other, {}, IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        TempFolder pictures;
        UserRobot robot(OwnProcess(pictures.path()));
        robot.Plan(c.plan);

        INT_PTR answer = WithWatchdog(10000, [&] {
            return static_cast<int>(DialogBoxIndirectParamA(GetModuleHandleA(nullptr), dialog.get(), nullptr,
                                                            PlainDialog, reinterpret_cast<LPARAM>(c.icon)));
        });
        EXPECT_EQ(answer, c.answer);

        ASSERT_TRUE(robot.WaitForBoxes(1, 5000));
        SeenBox box = robot.Seen().at(0);
        EXPECT_EQ(box.caption, caption);
        EXPECT_EQ(box.text, std::string(kDone) + "\nsecond label");
        EXPECT_EQ(box.icon, c.seen);
        EXPECT_EQ(box.buttons, (Buttons{{1001, "Apply"}, {IDOK, "OK"}, {IDCANCEL, "Cancel"}}));
        EXPECT_EQ(box.pressed, c.answer);
        ExpectPictureOfBox(box, true);
    }
}

bool g_slowFirstPaint = false;
HWND g_slowDialog = nullptr;

// As a busy program's box: on the screen a while before its thread comes back to its message
// loop, and slow over its first paint.
INT_PTR CALLBACK SlowPaintingDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        g_slowDialog = dialog;
        ShowWindow(dialog, SW_SHOW);
        Sleep(300);
        return TRUE;
    case WM_PAINT:
        if (g_slowFirstPaint) {
            g_slowFirstPaint = false;
            Sleep(400);
        }
        return FALSE;  // the dialog's own painting follows, then its controls'
    case WM_COMMAND:
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    default:
        return FALSE;
    }
}

// Long after the robot, when the box has long been painted, takes a picture of it the same way
// and closes it.
DWORD WINAPI PictureLateAndClose(void* picture)
{
    Sleep(2000);
    CapturePaintedWindow(g_slowDialog, static_cast<Picture*>(picture));
    PostMessageA(g_slowDialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return 0;
}

TEST(UserRobot, PicturesABoxOnceItIsPainted)
{
    DialogTemplate dialog("slow dialog", 160, 60);
    dialog.Add(kStatic, SS_LEFT, 10, 10, 140, 10, 0xFFFF, kDone);
    dialog.Add(kButton, BS_DEFPUSHBUTTON | WS_TABSTOP, 50, 36, 60, 16, IDOK, "OK");
    TempFolder pictures;
    UserRobot robot(OwnProcess(pictures.path()));
    robot.Plan({{"", RobotStep::kNoPress}});
    g_slowFirstPaint = true;
    Picture late;
    UniqueHandle closer(CreateThread(nullptr, 0, PictureLateAndClose, &late, 0, nullptr));
    ASSERT_TRUE(closer);

    int answer = WithWatchdog(10000, [&] {
        return static_cast<int>(DialogBoxIndirectParamA(GetModuleHandleA(nullptr), dialog.get(), nullptr,
                                                        SlowPaintingDialog, 0));
    });
    WaitForSingleObject(closer.get(), INFINITE);
    ASSERT_EQ(answer, IDCANCEL);

    ASSERT_TRUE(robot.WaitForBoxes(1, 5000));
    Decoded early = Decode(robot.Seen().at(0).picture);
    ASSERT_EQ(early.width, late.width);
    ASSERT_EQ(early.height, late.height);
    size_t differing = 0;
    for (size_t i = 0; i < early.rgb.size(); ++i) {
        const unsigned char* pixel = reinterpret_cast<const unsigned char*>(late.bgr.data()) + i * 3;
        differing += early.rgb[i] != (static_cast<uint32_t>(pixel[2]) << 16 | pixel[1] << 8 | pixel[0]) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0u);
}

// box_child showing one message box; ended when the object goes if it is still running.
class BoxChild {
public:
    BoxChild(UINT flags, const std::string& caption, const std::string& text)
        : child_("\"" + WindowsPathOfHostFile(BOX_CHILD_EXE) + "\" " + std::to_string(flags) + " \"" + caption +
                 "\" \"" + text + "\"")
    {
    }

    DWORD id() const { return child_.id(); }
    // The button the box answered (the exit code); -1 while it still runs after `waitMs`.
    int Answer(DWORD waitMs) const
    {
        if (WaitForSingleObject(child_.handle(), waitMs) != WAIT_OBJECT_0) return -1;
        DWORD code = 0;
        GetExitCodeProcess(child_.handle(), &code);
        return static_cast<int>(code);
    }

private:
    ChildProcess child_;
};

TEST(UserRobot, AnswersTheBoxesOfTheProcessesItWatchesOnly)
{
    enum class Watch { Child, AnyProcess, OwnOnly };
    struct Case {
        Watch watch;
        UINT flags;
        int press;
        BoxIcon icon;
    } cases[] = {
        // The icons of another process are told from their pixels.
        {Watch::Child, MB_ICONINFORMATION, 0, BoxIcon::Information},
        {Watch::Child, MB_ICONWARNING | MB_OKCANCEL, IDCANCEL, BoxIcon::Warning},
        {Watch::AnyProcess, MB_ICONERROR | MB_RETRYCANCEL, IDRETRY, BoxIcon::Error},
        {Watch::AnyProcess, MB_ICONQUESTION | MB_YESNO, IDNO, BoxIcon::Question},
        {Watch::OwnOnly, MB_OKCANCEL, IDCANCEL, BoxIcon::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << std::hex << c.flags);
        TempFolder pictures;
        RobotOptions options = OwnProcess(pictures.path());
        options.anyProcess = c.watch == Watch::AnyProcess;
        // The boxes of tests running beside this one are on the same desktop: leave them alone.
        options.pressUnplanned = false;
        UserRobot robot(options);
        robot.Plan({{"child", c.press}});
        std::string caption = std::string(kCaption) + " child";
        BoxChild child(c.flags, caption, kDone);
        ASSERT_NE(child.id(), 0u);
        if (c.watch == Watch::Child) robot.WatchProcess(child.id());

        if (c.watch == Watch::OwnOnly) {
            // Up and unanswered while nobody watches it; answered once the robot is told to.
            EXPECT_EQ(child.Answer(1500), -1);
            EXPECT_TRUE(robot.Seen().empty());
            robot.WatchProcess(child.id());
        }
        int expected = c.press != 0 ? c.press : IDOK;
        EXPECT_EQ(child.Answer(10000), expected);

        // The record is complete before the press that ended the child.
        std::vector<SeenBox> seen;
        for (const SeenBox& box : robot.Seen()) {
            if (box.processId == child.id()) seen.push_back(box);
        }
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].caption, caption);
        EXPECT_EQ(seen[0].text, kDone);
        EXPECT_EQ(seen[0].icon, c.icon);
        EXPECT_EQ(seen[0].pressed, expected);
        ExpectPictureOfBox(seen[0], true);
    }
}

TEST(PictureFiles, DecodeToThePixelsTheyWereMadeOf)
{
    struct Case {
        int width;
        int height;
    } cases[] = {
        {1, 1},
        {3, 2},     // BMP rows padded to four bytes
        {5, 4},
        {200, 120},  // more than one stored deflate block (65535 bytes each)
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        Picture picture;
        picture.width = c.width;
        picture.height = c.height;
        std::vector<uint32_t> expected;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                unsigned char blue = static_cast<unsigned char>(x * 7 + y), green = static_cast<unsigned char>(y * 13),
                              red = static_cast<unsigned char>(x ^ y ^ 0xA5);
                picture.bgr += static_cast<char>(blue);
                picture.bgr += static_cast<char>(green);
                picture.bgr += static_cast<char>(red);
                expected.push_back(static_cast<uint32_t>(red) << 16 | green << 8 | blue);
            }
        }
        for (bool png : {true, false}) {
            std::string path = folder / (std::to_string(c.width) + (png ? ".png" : ".bmp"));
            std::string bytes = png ? EncodePng(picture) : EncodeBmp(picture);
            ASSERT_TRUE(WriteFileBytes(path, bytes));
            EXPECT_EQ(HeaderSize(bytes), std::make_pair(c.width, c.height));
            if (png) {
                // The fixed last chunk: its CRC is the same in every PNG file.
                EXPECT_EQ(bytes.substr(bytes.size() - 12), std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12));
            }
            Decoded decoded = Decode(path);
            EXPECT_EQ(decoded.width, c.width);
            EXPECT_EQ(decoded.height, c.height);
            EXPECT_TRUE(decoded.rgb == expected) << (png ? "png" : "bmp");
        }
    }
}

TEST(PictureFiles, RefuseAnEmptyOrShortPicture)
{
    Picture empty;
    Picture shortRows;
    shortRows.width = 2;
    shortRows.height = 2;
    shortRows.bgr = std::string(9, '\0');
    for (const Picture* picture : {&empty, &shortRows}) {
        EXPECT_EQ(EncodePng(*picture), "");
        EXPECT_EQ(EncodeBmp(*picture), "");
    }
}

TEST(PictureFileName, KeepsTheAsciiLettersAndDigitsOfTheCaption)
{
    struct Case {
        const char* stem;
        int number;
        const char* caption;
        bool png;
        const char* name;
    } cases[] = {
        {"", 1, "Setup", true, "001-Setup.png"},
        {"", 12, "Setup: step 1/2", false, "012-Setup-step-1-2.bmp"},
        {"", 3, kCaption, true, "003-caption.png"},        // GBK characters go
        {"", 4, "\xb2\xe2\xca\xd4", true, "004-box.png"},  // nothing left
        {"", 5, "", true, "005-box.png"},
        {"", 6, "  a..b  ", true, "006-a-b.png"},
        {"", 1000, "x", true, "1000-x.png"},
        {"", 7, "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJ", true,
         "007-abcdefghijklmnopqrstuvwxyz0123456789ABCD.png"},
        {"Suite.Test", 2, "Error", true, "Suite-Test-002-Error.png"},
        {"Install/Cases.Files/3", 1, "x", false, "Install-Cases-Files-3-001-x.bmp"},  // parameterised names
        {"\xb2\xe2.", 1, "x", true, "001-x.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PictureFileName(c.stem, c.number, c.caption, c.png), c.name) << c.stem << " " << c.caption;
    }
}

}  // namespace
