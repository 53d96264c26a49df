// Patch's dialogs. First the dialog layer itself, in this process, on the real template of the
// confirmation dialog (this program carries Patch's resources); then Patch.exe as the user meets
// it: started from a pack folder that holds it, the sample pack's descriptor, its GBK language
// file and the small generated payload, on a fresh installation of the suite, with the user
// robot reading, picturing and pressing the dialogs and boxes.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/ini/ini_file.h"
#include "common/ui/modal_dialog.h"
#include "common/ui/subclassed_control.h"
#include "common/win/ansi.h"
#include "common/win/unique_resource.h"
#include "patch/exit_codes.h"
#include "patch/ui/resource_ids.h"
#include "tests/support/child_process.h"
#include "tests/support/host_paths.h"
#include "tests/support/suite_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/user_robot.h"

namespace {

constexpr COLORREF kBackground = RGB(232, 235, 243);
constexpr UINT kStartMessage = WM_USER + 2;

// ---------------------------------------------------------------------------------------------
// The dialog layer.

// A dialog of the layer with hooks for the test: `onInit` runs at the end of the initialisation.
class ProbeDialog : public ModalDialog {
public:
    explicit ProbeDialog(int templateId = IDD_CONFIRM) : ModalDialog(templateId) {}

    std::function<void(ProbeDialog&)> onInit;
    std::function<void(ProbeDialog&)> onAttach;
    // Set when the dialog has handled kMarker: everything posted before it has been handled too.
    static constexpr UINT kMarker = WM_APP + 7;
    std::atomic<bool> markerHandled{false};

    using ModalDialog::End;
    using ModalDialog::StartWorker;

protected:
    void DoDataExchange() override
    {
        if (onAttach) onAttach(*this);
    }
    bool OnInitDialog() override
    {
        ModalDialog::OnInitDialog();
        if (onInit) onInit(*this);
        return true;
    }
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        if (message == kMarker) {
            markerHandled = true;
            result = 0;
            return true;
        }
        return ModalDialog::OnMessage(message, wParam, lParam, result);
    }
};

// A worker for ProbeDialog::StartWorker: runs the function its parameter points to.
DWORD WINAPI RunFunction(void* function)
{
    (*static_cast<std::function<void()>*>(function))();
    return 0;
}

// An owner-drawn button that counts the paints the dialog reflects to it.
class CountingButton : public SubclassedControl {
public:
    bool DrawItem(const DRAWITEMSTRUCT& item) override
    {
        drawnId = static_cast<int>(item.CtlID);
        ++draws;
        return true;
    }
    std::atomic<int> draws{0};
    std::atomic<int> drawnId{0};

protected:
    void PreSubclass(HWND control) override { SendMessageA(control, BM_SETSTYLE, BS_OWNERDRAW, TRUE); }
};

bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(10);
    }
    return true;
}

class ModalDialogTest : public ::testing::Test {
protected:
    void SetUp() override { SetDialogColours(kBackground, RGB(0, 0, 0)); }
    void TearDown() override
    {
        // A quit message a test left behind would end the next test's dialog at once.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
};

TEST_F(ModalDialogTest, AnswersTheColourMessagesWithTheSchemeBrush)
{
    ProbeDialog dialog;
    struct Answer {
        UINT message;
        bool scheme;
        INT_PTR brush;
        COLORREF back;
        COLORREF text;
    };
    std::vector<Answer> answers;
    dialog.onInit = [&](ProbeDialog& d) {
        HWND label = GetDlgItem(d.hwnd(), IDC_CONFIRM_TEXT);
        for (UINT message : {WM_CTLCOLORDLG, WM_CTLCOLORSTATIC, WM_CTLCOLORBTN, WM_CTLCOLOREDIT}) {
            HDC dc = GetDC(d.hwnd());
            SetBkColor(dc, RGB(1, 2, 3));
            SetTextColor(dc, RGB(4, 5, 6));
            INT_PTR brush = SendMessageA(d.hwnd(), message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label));
            answers.push_back({message, message != WM_CTLCOLOREDIT, brush, GetBkColor(dc), GetTextColor(dc)});
            ReleaseDC(d.hwnd(), dc);
        }
        d.End(IDOK);
    };
    ASSERT_EQ(dialog.DoModal(), IDOK);

    LOGBRUSH brush = {};
    ASSERT_NE(GetObjectA(DialogBackgroundBrush(), sizeof brush, &brush), 0);
    EXPECT_EQ(brush.lbColor, kBackground);
    ASSERT_EQ(answers.size(), 4u);
    for (const Answer& a : answers) {
        if (a.scheme) {
            EXPECT_EQ(a.brush, reinterpret_cast<INT_PTR>(DialogBackgroundBrush())) << a.message;
            EXPECT_EQ(a.back, kBackground) << a.message;
            EXPECT_EQ(a.text, RGB(0, 0, 0)) << a.message;
        } else {
            // An edit control keeps the system's colours.
            EXPECT_NE(a.brush, reinterpret_cast<INT_PTR>(DialogBackgroundBrush())) << a.message;
            EXPECT_NE(a.back, kBackground) << a.message;
        }
    }
}

TEST_F(ModalDialogTest, EndsWithTheCommandsWhileNoWorkerRuns)
{
    struct Case {
        UINT message;
        WPARAM wParam;
        INT_PTR result;
    } cases[] = {
        {WM_COMMAND, IDOK, IDOK},
        {WM_COMMAND, IDCANCEL, IDCANCEL},
        {WM_CLOSE, 0, IDCANCEL},
        {WM_KEYDOWN, VK_ESCAPE, IDCANCEL},  // through the system's dialog keys
        {WM_KEYDOWN, VK_RETURN, IDOK},      // the default button of the template
    };
    for (const Case& c : cases) {
        ProbeDialog dialog;
        dialog.onInit = [&](ProbeDialog& d) {
            HWND target = c.message == WM_KEYDOWN ? GetDlgItem(d.hwnd(), IDOK) : d.hwnd();
            PostMessageA(target, c.message, c.wParam, 0);
        };
        EXPECT_EQ(dialog.DoModal(), c.result) << c.message << " " << c.wParam;
    }
}

TEST_F(ModalDialogTest, APostedQuitEndsTheDialogAfterItsWorker)
{
    ProbeDialog dialog;
    std::atomic<bool> workerDone{false};
    std::function<void()> work = [&] {
        PostMessageA(dialog.hwnd(), WM_QUIT, 0, 0);
        // What the worker still does after its quit message must end before DoModal returns.
        Sleep(300);
        workerDone = true;
    };
    dialog.onInit = [&](ProbeDialog& d) { EXPECT_TRUE(d.StartWorker(RunFunction, &work)); };
    EXPECT_EQ(dialog.DoModal(), ModalDialog::kEndedByQuit);
    EXPECT_TRUE(workerDone);
    EXPECT_EQ(dialog.hwnd(), nullptr);
    // The modal loop leaves the quit message for the caller's loop.
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(ModalDialogTest, NothingTheUserDoesEndsTheDialogWhileItsWorkerRuns)
{
    ProbeDialog dialog;
    std::atomic<bool> aliveAfterwards{false};
    std::atomic<bool> secondWorker{true};
    std::function<void()> work = [&] {
        HWND window = dialog.hwnd();
        HWND ok = GetDlgItem(window, IDOK);
        // Enter sends IDOK even when the OK button is disabled, as the confirming worker leaves it.
        EnableWindow(ok, FALSE);
        PostMessageA(window, WM_COMMAND, IDOK, 0);
        PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
        PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        PostMessageA(window, WM_CLOSE, 0, 0);
        PostMessageA(ok, WM_KEYDOWN, VK_RETURN, 0);
        PostMessageA(ok, WM_KEYDOWN, VK_ESCAPE, 0);
        // Posted messages are handled in order: once the marker is, so is everything above.
        PostMessageA(window, ProbeDialog::kMarker, 0, 0);
        for (int i = 0; i < 500 && !dialog.markerHandled; ++i) Sleep(10);
        aliveAfterwards = dialog.markerHandled && IsWindow(window) && IsWindowVisible(window);
        PostMessageA(window, WM_QUIT, 0, 0);
    };
    std::function<void()> nothing = [] {};
    dialog.onInit = [&](ProbeDialog& d) {
        ASSERT_TRUE(d.StartWorker(RunFunction, &work));
        EXPECT_TRUE(d.busy());
        // One worker a dialog.
        secondWorker = d.StartWorker(RunFunction, &nothing);
    };
    EXPECT_EQ(dialog.DoModal(), ModalDialog::kEndedByQuit);
    EXPECT_TRUE(aliveAfterwards);
    EXPECT_FALSE(secondWorker);
    EXPECT_FALSE(dialog.busy());
}

TEST_F(ModalDialogTest, ReflectsOwnerDrawingToTheControlObject)
{
    ProbeDialog dialog;
    CountingButton button;
    dialog.onAttach = [&](ProbeDialog& d) { EXPECT_TRUE(button.Attach(d.hwnd(), IDCANCEL)); };
    std::function<void()> work = [&] {
        WaitFor([&] { return button.draws > 0; }, 5000);
        PostMessageA(dialog.hwnd(), WM_QUIT, 0, 0);
    };
    dialog.onInit = [&](ProbeDialog& d) { d.StartWorker(RunFunction, &work); };
    EXPECT_EQ(dialog.DoModal(), ModalDialog::kEndedByQuit);
    EXPECT_GT(button.draws, 0);
    EXPECT_EQ(button.drawnId, IDCANCEL);
}

TEST_F(ModalDialogTest, AppearsInTheMiddleOfTheScreen)
{
    ProbeDialog dialog;
    RECT shown = {};
    std::function<void()> work = [&] {
        WaitFor([&] { return IsWindowVisible(dialog.hwnd()) != FALSE; }, 5000);
        GetWindowRect(dialog.hwnd(), &shown);
        PostMessageA(dialog.hwnd(), WM_QUIT, 0, 0);
    };
    dialog.onInit = [&](ProbeDialog& d) { d.StartWorker(RunFunction, &work); };
    EXPECT_EQ(dialog.DoModal(), ModalDialog::kEndedByQuit);
    RECT work_area = {};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work_area, 0));
    EXPECT_GT(shown.right - shown.left, 100);
    EXPECT_NEAR((shown.left + shown.right) / 2, (work_area.left + work_area.right) / 2, 1);
    EXPECT_NEAR((shown.top + shown.bottom) / 2, (work_area.top + work_area.bottom) / 2, 1);
}

TEST_F(ModalDialogTest, AMissingTemplateIsReported)
{
    ProbeDialog dialog(4711);
    EXPECT_EQ(dialog.DoModal(), ModalDialog::kNotCreated);
}

// ---------------------------------------------------------------------------------------------
// Patch.exe's resources, read from the program as it is built.

// A DLGTEMPLATEEX taken apart: the dialog and its controls.
struct TemplateItem {
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    std::string windowClass;  // a class name, or "#n" for a predefined class's ordinal
};
struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short cx = 0, cy = 0;
    std::wstring title;
    WORD pointSize = 0;
    BYTE charset = 0;
    std::wstring typeface;
    std::vector<TemplateItem> items;
};

class TemplateReader {
public:
    TemplateReader(const BYTE* data, size_t size) : data_(data), size_(size) {}

    template <typename T>
    T Take()
    {
        T value = {};
        if (at_ + sizeof(T) <= size_) memcpy(&value, data_ + at_, sizeof(T));
        at_ += sizeof(T);
        return value;
    }
    std::wstring TakeText()
    {
        std::wstring text;
        for (WCHAR c = Take<WCHAR>(); c != 0 && at_ <= size_; c = Take<WCHAR>()) text += c;
        return text;
    }
    // A name or an ordinal ("#n"), as menu, class and title fields are written.
    std::string TakeNameOrOrdinal()
    {
        WORD first = Take<WORD>();
        if (first == 0) return std::string();
        if (first == 0xFFFF) return "#" + std::to_string(Take<WORD>());
        at_ -= sizeof(WORD);
        std::string narrow;
        for (WCHAR c : TakeText()) narrow += static_cast<char>(c < 128 ? (c >= 'A' && c <= 'Z' ? c + 32 : c) : '?');
        return narrow;
    }
    void AlignToDword() { at_ = (at_ + 3) & ~static_cast<size_t>(3); }
    bool ok() const { return at_ <= size_; }

private:
    const BYTE* data_;
    size_t size_;
    size_t at_ = 0;
};

bool ParseDialogTemplate(const BYTE* data, size_t size, DialogTemplate* out)
{
    TemplateReader reader(data, size);
    if (reader.Take<WORD>() != 1 || reader.Take<WORD>() != 0xFFFF) return false;  // DLGTEMPLATEEX
    reader.Take<DWORD>();                                                     // help id
    out->exStyle = reader.Take<DWORD>();
    out->style = reader.Take<DWORD>();
    const WORD count = reader.Take<WORD>();
    reader.Take<short>();
    reader.Take<short>();
    out->cx = reader.Take<short>();
    out->cy = reader.Take<short>();
    reader.TakeNameOrOrdinal();  // menu
    reader.TakeNameOrOrdinal();  // class
    out->title = reader.TakeText();
    if (out->style & DS_SETFONT) {
        out->pointSize = reader.Take<WORD>();
        reader.Take<WORD>();  // weight
        reader.Take<BYTE>();  // italic
        out->charset = reader.Take<BYTE>();
        out->typeface = reader.TakeText();
    }
    for (WORD i = 0; i < count; ++i) {
        reader.AlignToDword();
        TemplateItem item;
        reader.Take<DWORD>();  // help id
        reader.Take<DWORD>();  // extended style
        item.style = reader.Take<DWORD>();
        item.x = reader.Take<short>();
        item.y = reader.Take<short>();
        item.cx = reader.Take<short>();
        item.cy = reader.Take<short>();
        item.id = reader.Take<DWORD>();
        item.windowClass = reader.TakeNameOrOrdinal();
        reader.TakeNameOrOrdinal();  // title
        const WORD extra = reader.Take<WORD>();
        for (WORD b = 0; b < extra; ++b) reader.Take<BYTE>();
        out->items.push_back(item);
    }
    return reader.ok();
}

// Patch.exe mapped as data, for its resources.
class PatchImage {
public:
    PatchImage()
        : module_(LoadLibraryExA(WindowsPathOfHostFile(PATCH_EXE).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE))
    {
    }
    ~PatchImage()
    {
        if (module_ != nullptr) FreeLibrary(module_);
    }
    HMODULE get() const { return module_; }
    // The bytes of resource `id` of `type`; empty when it is not found.
    std::string Resource(int id, LPCSTR type) const
    {
        HRSRC found = FindResourceA(module_, MAKEINTRESOURCEA(id), type);
        if (found == nullptr) return std::string();
        HGLOBAL loaded = LoadResource(module_, found);
        const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
        if (bytes == nullptr) return std::string();
        return std::string(static_cast<const char*>(bytes), SizeofResource(module_, found));
    }

private:
    HMODULE module_;
};

DialogTemplate TemplateOf(const PatchImage& image, int id)
{
    const std::string bytes = image.Resource(id, MAKEINTRESOURCEA(5));  // RT_DIALOG
    DialogTemplate parsed;
    EXPECT_TRUE(ParseDialogTemplate(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), &parsed)) << id;
    return parsed;
}

TEST(PatchResources, TheConfirmationTemplateIsAsDesigned)
{
    PatchImage image;
    ASSERT_NE(image.get(), nullptr);
    const DialogTemplate dialog = TemplateOf(image, IDD_CONFIRM);
    EXPECT_EQ(dialog.style, static_cast<DWORD>(DS_SETFONT | DS_SETFOREGROUND | WS_POPUP | WS_VISIBLE | WS_CAPTION));
    EXPECT_EQ(dialog.exStyle, static_cast<DWORD>(WS_EX_APPWINDOW));
    EXPECT_EQ(dialog.cx, 247);
    EXPECT_EQ(dialog.cy, 150);
    EXPECT_EQ(dialog.title, L"");
    EXPECT_EQ(dialog.pointSize, 9);
    EXPECT_EQ(dialog.typeface, L"Microsoft Sans Serif");
    struct Expected {
        DWORD id;
        short x, y, cx, cy;
        const char* windowClass;
        DWORD style;
    } expected[] = {
        {IDOK, 131, 135, 50, 12, "#128", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {IDCANCEL, 186, 135, 50, 12, "#128", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        {IDC_CONFIRM_TEXT, 85, 15, 151, 50, "#130", WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT},
        {IDC_PROGRESS, 87, 87, 147, 11, "msctls_progress32", WS_CHILD | WS_VISIBLE | WS_BORDER},
    };
    ASSERT_EQ(dialog.items.size(), std::size(expected));
    for (size_t i = 0; i < dialog.items.size(); ++i) {
        const TemplateItem& item = dialog.items[i];
        EXPECT_EQ(item.id, expected[i].id) << i;
        EXPECT_EQ(item.x, expected[i].x) << i;
        EXPECT_EQ(item.y, expected[i].y) << i;
        EXPECT_EQ(item.cx, expected[i].cx) << i;
        EXPECT_EQ(item.cy, expected[i].cy) << i;
        EXPECT_EQ(item.windowClass, expected[i].windowClass) << i;
        EXPECT_EQ(item.style, expected[i].style) << i;
    }
}

TEST(PatchResources, TheProgressTemplateIsAsDesigned)
{
    PatchImage image;
    ASSERT_NE(image.get(), nullptr);
    const DialogTemplate dialog = TemplateOf(image, IDD_PROGRESS);
    // A thin border and no caption bar.
    EXPECT_EQ(dialog.style, static_cast<DWORD>(DS_SETFONT | WS_POPUP | WS_VISIBLE | WS_BORDER));
    EXPECT_EQ(dialog.exStyle, static_cast<DWORD>(WS_EX_APPWINDOW));
    EXPECT_EQ(dialog.cx, 264);
    EXPECT_EQ(dialog.cy, 60);
    EXPECT_EQ(dialog.title, L"");
    EXPECT_EQ(dialog.pointSize, 9);
    EXPECT_EQ(dialog.typeface, L"\x5b8b\x4f53");  // SimSun's Chinese name, from the GBK bytes of the script
    ASSERT_EQ(dialog.items.size(), 2u);
    EXPECT_EQ(dialog.items[0].id, static_cast<DWORD>(IDC_PROGRESS));
    EXPECT_EQ(dialog.items[0].windowClass, "msctls_progress32");
    EXPECT_EQ(dialog.items[0].style, static_cast<DWORD>(WS_CHILD | WS_VISIBLE | WS_BORDER));
    EXPECT_EQ((std::vector<short>{dialog.items[0].x, dialog.items[0].y, dialog.items[0].cx, dialog.items[0].cy}),
              (std::vector<short>{12, 34, 239, 9}));
    EXPECT_EQ(dialog.items[1].id, static_cast<DWORD>(IDC_STATUS_TEXT));
    EXPECT_EQ(dialog.items[1].windowClass, "#130");
    EXPECT_EQ((std::vector<short>{dialog.items[1].x, dialog.items[1].y, dialog.items[1].cx, dialog.items[1].cy}),
              (std::vector<short>{7, 14, 199, 18}));
}

TEST(PatchResources, TheArtworkHasItsSizes)
{
    PatchImage image;
    ASSERT_NE(image.get(), nullptr);
    const std::string banner = image.Resource(IDB_PATCH_BANNER, MAKEINTRESOURCEA(2));  // RT_BITMAP
    ASSERT_GE(banner.size(), sizeof(BITMAPINFOHEADER));
    BITMAPINFOHEADER header = {};
    memcpy(&header, banner.data(), sizeof header);
    EXPECT_EQ(header.biWidth, 120);
    EXPECT_EQ(header.biHeight, 235);
    EXPECT_EQ(header.biBitCount, 24);
    EXPECT_EQ(banner.size(), sizeof header + 120 * 3 * 235);

    // The icon group: a 32 x 32 and a 16 x 16 image.
    const std::string group = image.Resource(IDR_PATCH_ICON, MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    ASSERT_GE(group.size(), 6u + 2 * 14);
    const BYTE* entries = reinterpret_cast<const BYTE*>(group.data()) + 6;
    EXPECT_EQ(group[4], 2);
    std::vector<int> sizes = {entries[0], entries[14]};
    EXPECT_EQ(sizes, (std::vector<int>{32, 16}));
}

TEST(PatchResources, AreFoundWhateverTheThreadLanguage)
{
    PatchImage image;
    ASSERT_NE(image.get(), nullptr);
    const LCID locale = GetThreadLocale();
    const LANGID language = GetThreadUILanguage();
    for (LANGID wanted : {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED),
                          MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)}) {
        SetThreadLocale(MAKELCID(wanted, SORT_DEFAULT));
        SetThreadUILanguage(wanted);
        EXPECT_FALSE(image.Resource(IDD_CONFIRM, MAKEINTRESOURCEA(5)).empty()) << std::hex << wanted;
        EXPECT_FALSE(image.Resource(IDD_PROGRESS, MAKEINTRESOURCEA(5)).empty()) << std::hex << wanted;
        EXPECT_FALSE(image.Resource(IDB_PATCH_BANNER, MAKEINTRESOURCEA(2)).empty()) << std::hex << wanted;
        EXPECT_FALSE(image.Resource(IDR_PATCH_ICON, MAKEINTRESOURCEA(14)).empty()) << std::hex << wanted;
    }
    SetThreadLocale(locale);
    SetThreadUILanguage(language);
}

// ---------------------------------------------------------------------------------------------
// Patch.exe with the sample pack.

// The shipped text of language key sz<code>, as the pack's GBK language file holds it.
std::string ShippedText(int code)
{
    IniFile texts(WindowsPathOfHostFile(SAMPLE_PACK_DIR "/patchlang.zh_CN.ini"), IsAnsiLeadByte);
    return texts.GetFileString("zh_CN", "sz" + std::to_string(code), "");
}

// Copies every file below `from` to the same place below `to`; false at the first that fails.
bool CopyTree(const std::string& from, const std::string& to)
{
    if (!CreateFolders(to)) return false;
    WIN32_FIND_DATAA found;
    UniqueFindHandle search(FindFirstFileA((from + "\\*").c_str(), &found));
    if (!search) return false;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        const bool ok = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                            ? CopyTree(from + "\\" + name, to + "\\" + name)
                            : CopyFileA((from + "\\" + name).c_str(), (to + "\\" + name).c_str(), FALSE) != FALSE;
        if (!ok) return false;
    } while (FindNextFileA(search.get(), &found));
    return true;
}

// The files below `folder`, as paths relative to it.
void ListFiles(const std::string& folder, const std::string& relative, std::vector<std::string>* files)
{
    WIN32_FIND_DATAA found;
    UniqueFindHandle search(FindFirstFileA((folder + relative + "\\*").c_str(), &found));
    if (!search) return;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ListFiles(folder, relative + "\\" + name, files);
        } else {
            files->push_back(relative + "\\" + name);
        }
    } while (FindNextFileA(search.get(), &found));
}

// The sample pack as the launcher leaves it: Patch.exe, patch.ini, the language file and the
// payload's resource tree, in a folder whose path has a blank and Chinese characters.
class SamplePack {
public:
    SamplePack()
    {
        const std::string packSource = WindowsPathOfHostFile(SAMPLE_PACK_DIR);
        ok_ = CopyFileA(WindowsPathOfHostFile(PATCH_EXE).c_str(), (folder_ / "Patch.exe").c_str(), FALSE) &&
              CopyFileA((packSource + "\\patch.ini").c_str(), (folder_ / "patch.ini").c_str(), FALSE) &&
              CopyFileA((packSource + "\\patchlang.zh_CN.ini").c_str(), (folder_ / "patchlang.zh_CN.ini").c_str(),
                        FALSE) &&
              CopyTree(PayloadFolder() + "\\resource", folder_ / "resource");
    }
    bool ok() const { return ok_; }
    const std::string& folder() const { return folder_.path(); }
    std::string patchExe() const { return folder_ / "Patch.exe"; }
    // The generated payload's folder resource, which installs as installDir\HelpFiles.
    static std::string HelpFiles() { return PayloadFolder() + "\\resource\\HelpFiles\\HelpFiles"; }

private:
    static std::string PayloadFolder() { return WindowsPathOfHostFile(SAMPLE_PAYLOAD_DIR); }

    TempFolder folder_;
    bool ok_ = false;
};

// One Patch process. The robot watches it before its first instruction runs, so no window of
// it can appear unseen.
class PatchProcess {
public:
    PatchProcess(const SamplePack& pack, const std::string& arguments, UserRobot& robot)
        : child_("\"" + pack.patchExe() + "\"" + arguments, true, pack.folder())
    {
        if (!child_.started()) return;
        robot.WatchProcess(child_.id());
        child_.Resume();
    }
    PatchProcess(const PatchProcess&) = delete;
    PatchProcess& operator=(const PatchProcess&) = delete;

    bool started() const { return child_.started(); }
    bool running() const { return child_.running(); }
    // The exit code once it has ended; -1 when it did not end within `timeoutMs` (it is ended).
    int Wait(DWORD timeoutMs) { return child_.Wait(timeoutMs); }

private:
    ChildProcess child_;
};

std::string PictureFolder()
{
    return WindowsPathOfHostFile(TEST_PICTURES_DIR);
}

// Keeps a picture under a name of its own, for the README.
void KeepPicture(const std::string& picture, const char* name)
{
    EXPECT_FALSE(picture.empty()) << name;
    if (!picture.empty()) {
        EXPECT_TRUE(CopyFileA(picture.c_str(), (PictureFolder() + "\\" + name).c_str(), FALSE)) << name;
    }
}

int Code(StartupEnd end)
{
    return static_cast<int>(end);
}

// How many patch runs the log holds: each begins with the line naming both versions.
int RunsInLog(const std::string& log)
{
    int runs = 0;
    for (size_t at = log.find("From version "); at != std::string::npos; at = log.find("From version ", at + 1)) ++runs;
    return runs;
}

class PatchDialogsTest : public ::testing::Test {
protected:
    PatchDialogsTest()
    {
        RobotOptions options;
        options.pictureFolder = PictureFolder();
        robot_ = std::make_unique<UserRobot>(options);
    }

    void SetUp() override
    {
        ASSERT_TRUE(pack_.ok());
        ASSERT_FALSE(ShippedText(304).empty()) << "the sample pack's language file is missing";
    }

    // The first box the robot sees, waiting up to `timeoutMs` for it.
    SeenBox FirstBox(DWORD timeoutMs)
    {
        std::vector<SeenBox> seen;
        WaitFor([&] { return !(seen = robot_->Seen()).empty(); }, timeoutMs);
        return seen.empty() ? SeenBox() : seen[0];
    }

    std::string Log() const { return ReadFileBytes(suite_.installDir() + "\\patchlog.txt"); }

    // Every file of the payload's help files is installed below installDir\HelpFiles with the
    // same bytes; answers how many were compared.
    size_t ExpectHelpFilesInstalled() const
    {
        std::vector<std::string> files;
        ListFiles(SamplePack::HelpFiles(), "", &files);
        for (const std::string& file : files) {
            EXPECT_EQ(ReadFileBytes(suite_.installDir() + "\\HelpFiles" + file), ReadFileBytes(SamplePack::HelpFiles() + file))
                << file;
        }
        return files.size();
    }

    bool HelpFilesFolderExists() const
    {
        return GetFileAttributesA((suite_.installDir() + "\\HelpFiles").c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    SuiteFixture suite_;
    SamplePack pack_;
    std::unique_ptr<UserRobot> robot_;
};

TEST_F(PatchDialogsTest, ConfirmingInstallsThePackAndThanksTheUser)
{
    robot_->Plan({{ShippedText(304), IDOK, 800}, {ShippedText(401), 0, 300}});
    PatchProcess patch(pack_, "", *robot_);
    ASSERT_TRUE(patch.started());

    const SeenBox confirm = FirstBox(20000);
    ASSERT_NE(confirm.window, nullptr);
    // The window's own look: a caption bar without system menu, a minimise bit, in the task bar.
    const LONG style = GetWindowLongA(confirm.window, GWL_STYLE);
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_EQ(style & WS_SYSMENU, 0);
    EXPECT_EQ(style & WS_MINIMIZEBOX, WS_MINIMIZEBOX);
    EXPECT_EQ(GetWindowLongA(confirm.window, GWL_EXSTYLE) & WS_EX_APPWINDOW, WS_EX_APPWINDOW);

    // Once the robot has pressed OK, the plain progress bar follows the worker.
    HWND bar = GetDlgItem(confirm.window, IDC_PROGRESS);
    std::vector<int> positions;
    Picture running;
    bool successShown = false;
    while (patch.running() && IsWindow(confirm.window) && !successShown) {
        DWORD_PTR position = 0;
        if (SendMessageTimeoutA(bar, PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 1000, &position) &&
            (positions.empty() || positions.back() != static_cast<int>(position))) {
            positions.push_back(static_cast<int>(position));
            if (position > 0 && position < 100 && running.width == 0) CapturePaintedWindow(confirm.window, &running);
        }
        successShown = robot_->Seen().size() >= 2;
        Sleep(5);
    }
    EXPECT_EQ(patch.Wait(60000), Code(StartupEnd::Applied));

    const std::vector<SeenBox> seen = robot_->Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].caption, ShippedText(301));
    EXPECT_EQ(seen[0].text, ShippedText(304));
    EXPECT_EQ(seen[0].buttons, (std::vector<std::pair<int, std::string>>{{IDOK, ShippedText(302)},
                                                                          {IDCANCEL, ShippedText(303)}}));
    EXPECT_EQ(seen[0].pressed, IDOK);
    EXPECT_EQ(seen[1].caption, ShippedText(301));
    EXPECT_EQ(seen[1].text, ShippedText(401));
    EXPECT_EQ(seen[1].icon, BoxIcon::Information);

    // The bar moved in steps and was full when the success box came up.
    ASSERT_FALSE(positions.empty());
    for (size_t i = 1; i < positions.size(); ++i) EXPECT_LT(positions[i - 1], positions[i]);
    EXPECT_EQ(positions.back(), 100);
    bool between = false;
    for (int p : positions) between = between || (p > 0 && p < 100);
    EXPECT_TRUE(between) << "no position between 0 and 100 was seen";

    EXPECT_EQ(ExpectHelpFilesInstalled(), 40u);
    const std::string log = Log();
    EXPECT_EQ(RunsInLog(log), 1);
    EXPECT_NE(log.find("From version 6.1.0305.131ZH --> version 0\r\n"), std::string::npos);
    EXPECT_NE(log.find("Do patch file: " + pack_.folder() + "\\resource\\HelpFiles to " + suite_.installDir() +
                       " successfully.\r\n"),
              std::string::npos);

    KeepPicture(seen[0].picture, "confirm-dialog.png");
    ASSERT_GT(running.width, 0);
    EXPECT_TRUE(WriteFileBytes(PictureFolder() + "\\confirm-running.png", EncodePng(running)));
    KeepPicture(seen[1].picture, "success-box.png");
}

TEST_F(PatchDialogsTest, CancelChangesNothing)
{
    robot_->Plan({{ShippedText(304), IDCANCEL, 300}});
    PatchProcess patch(pack_, "", *robot_);
    ASSERT_TRUE(patch.started());
    EXPECT_EQ(patch.Wait(60000), Code(StartupEnd::Cancelled));

    const std::vector<SeenBox> seen = robot_->Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].pressed, IDCANCEL);
    EXPECT_FALSE(HelpFilesFolderExists());
    EXPECT_EQ(RunsInLog(Log()), 0);
    EXPECT_EQ(Log().find("=========="), std::string::npos);
}

TEST_F(PatchDialogsTest, AnUnattendedRunShowsOnlyTheProgressDialog)
{
    robot_->Plan({{ShippedText(314), RobotStep::kNoPress, 450}});
    PatchProcess patch(pack_, " -auto", *robot_);
    ASSERT_TRUE(patch.started());

    const SeenBox progress = FirstBox(20000);
    ASSERT_NE(progress.window, nullptr);
    const LONG style = GetWindowLongA(progress.window, GWL_STYLE);
    EXPECT_EQ(style & WS_CAPTION, WS_BORDER);  // a thin border and no caption bar
    // Neither Enter, Escape nor Close ends the dialog while the worker runs.
    PostMessageA(progress.window, WM_COMMAND, IDCANCEL, 0);
    PostMessageA(progress.window, WM_COMMAND, IDOK, 0);
    PostMessageA(progress.window, WM_CLOSE, 0, 0);

    EXPECT_EQ(patch.Wait(60000), Code(StartupEnd::Applied));
    const std::vector<SeenBox> seen = robot_->Seen();
    ASSERT_EQ(seen.size(), 1u) << "an unattended run shows no box of its own";
    EXPECT_EQ(seen[0].caption, ShippedText(402));
    EXPECT_EQ(seen[0].text, ShippedText(314));
    EXPECT_TRUE(seen[0].buttons.empty());

    EXPECT_EQ(ExpectHelpFilesInstalled(), 40u);
    EXPECT_EQ(RunsInLog(Log()), 1);
    KeepPicture(seen[0].picture, "progress-dialog.png");
}

TEST_F(PatchDialogsTest, ASecondPatchHandsTheForegroundToTheFirst)
{
    robot_->Plan({{ShippedText(304), RobotStep::kNoPress, 0}, {"", RobotStep::kNoPress, 0}});
    PatchProcess first(pack_, "", *robot_);
    ASSERT_TRUE(first.started());
    const SeenBox confirm = FirstBox(20000);
    ASSERT_NE(confirm.window, nullptr);

    // Another window in front, and the first's dialog minimised.
    HWND other = CreateWindowExA(0, "STATIC", "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 300, 200, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    SetForegroundWindow(other);
    ShowWindowAsync(confirm.window, SW_MINIMIZE);
    EXPECT_TRUE(WaitFor([&] { return IsIconic(confirm.window) != FALSE; }, 5000));
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == other; }, 5000));

    PatchProcess second(pack_, "", *robot_);
    ASSERT_TRUE(second.started());
    const DWORD started = GetTickCount();
    EXPECT_EQ(second.Wait(20000), Code(StartupEnd::SecondInstance));
    EXPECT_LT(GetTickCount() - started, 10000u);

    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == confirm.window; }, 5000));
    EXPECT_FALSE(IsIconic(confirm.window));
    EXPECT_EQ(robot_->Seen().size(), 1u) << "the second Patch shows nothing";
    DestroyWindow(other);

    PostMessageA(confirm.window, WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(first.Wait(20000), Code(StartupEnd::Cancelled));
    EXPECT_FALSE(HelpFilesFolderExists());
}

TEST_F(PatchDialogsTest, TheStartMessageRunsThePatchOnceLikeOk)
{
    robot_->Plan({{ShippedText(304), RobotStep::kNoPress, 0}, {ShippedText(401), 0, 500}});
    PatchProcess patch(pack_, "", *robot_);
    ASSERT_TRUE(patch.started());
    const SeenBox confirm = FirstBox(20000);
    ASSERT_NE(confirm.window, nullptr);

    PostMessageA(confirm.window, kStartMessage, 0, 0);
    // A second start, OK, Cancel and Close while the worker runs change nothing.
    PostMessageA(confirm.window, kStartMessage, 0, 0);
    PostMessageA(confirm.window, WM_COMMAND, IDOK, 0);
    PostMessageA(confirm.window, WM_COMMAND, IDCANCEL, 0);
    PostMessageA(confirm.window, WM_SYSCOMMAND, SC_CLOSE, 0);
    // The worker disables both buttons as it starts.
    HWND ok = GetDlgItem(confirm.window, IDOK);
    HWND cancel = GetDlgItem(confirm.window, IDCANCEL);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(ok) || (!IsWindowEnabled(ok) && !IsWindowEnabled(cancel)); }, 10000));
    // The dialog is still up when the worker thanks the user: only the worker's quit ends it.
    ASSERT_TRUE(WaitFor([&] { return robot_->Seen().size() >= 2; }, 30000));
    EXPECT_TRUE(IsWindow(confirm.window));

    EXPECT_EQ(patch.Wait(60000), Code(StartupEnd::Applied));
    const std::vector<SeenBox> seen = robot_->Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].text, ShippedText(401));
    EXPECT_EQ(ExpectHelpFilesInstalled(), 40u);
    EXPECT_EQ(RunsInLog(Log()), 1);
}

}  // namespace
