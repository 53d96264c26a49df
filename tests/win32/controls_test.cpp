// The custom controls on real windows of the Wine machine: a host window with a progress
// control, push buttons and static texts, the controls attached to them, painted through the
// system's own paint cycle and read back pixel by pixel from the windows' device contexts.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/ui/buffered_dc.h"
#include "common/ui/font_label.h"
#include "common/ui/percent_bar.h"
#include "common/ui/round_button.h"
#include "common/ui/subclassed_control.h"
#include "common/win/gdi_objects.h"
#include "tests/support/host_paths.h"
#include "tests/support/user_robot.h"

namespace {

// The dialogs' colour (Patch's and Unfurl's colour scheme); the labels show it through.
constexpr COLORREF kDialogColour = RGB(232, 235, 243);

constexpr COLORREF kOutline = RGB(0, 60, 116);
constexpr COLORREF kAmber = RGB(251, 202, 106);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kShadow[3] = {RGB(189, 223, 244), RGB(209, 233, 247), RGB(229, 243, 250)};

COLORREF GradientStep(int k)
{
    return RGB(255 - k / 4, 255 - k / 4, 255 - k / 5);
}

// --- Pictures -------------------------------------------------------------------------------

struct Image {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;

    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool operator==(const Image& other) const
    {
        return width == other.width && height == other.height && pixels == other.pixels;
    }
    // Whether some pixel of `colour` lies in the rectangle [left, right) x [top, bottom).
    bool Has(COLORREF colour, int left, int top, int right, int bottom) const
    {
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                if (At(x, y) == colour) return true;
            }
        }
        return false;
    }
    bool Has(COLORREF colour) const { return Has(colour, 0, 0, width, height); }
};

// Copies `width` x `height` pixels at (0, 0) of `dc`.
Image CopyDc(HDC dc, int width, int height)
{
    Image image;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueMemoryDc memory(CreateCompatibleDC(dc));
    UniqueGdiObject bitmap(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!memory || !bitmap || bits == nullptr) return image;
    {
        SelectGuard select(memory.get(), bitmap.get());
        if (!BitBlt(memory.get(), 0, 0, width, height, dc, 0, 0, SRCCOPY)) return image;
    }
    GdiFlush();
    image.width = width;
    image.height = height;
    const auto* bgra = static_cast<const BYTE*>(bits);
    for (int i = 0; i < width * height; ++i) {
        image.pixels.push_back(RGB(bgra[4 * i + 2], bgra[4 * i + 1], bgra[4 * i]));
    }
    return image;
}

// What the window's client area shows now, from its own device context.
Image CaptureClient(HWND window)
{
    RECT client = {};
    GetClientRect(window, &client);
    WindowDc dc(window);
    return CopyDc(dc.get(), client.right, client.bottom);
}

// Saves `image` as a PNG beside the bench's other pictures, for a person to look at.
void SavePicture(const Image& image, const std::string& name)
{
    Picture picture;
    picture.width = image.width;
    picture.height = image.height;
    for (COLORREF colour : image.pixels) {
        picture.bgr += static_cast<char>(GetBValue(colour));
        picture.bgr += static_cast<char>(GetGValue(colour));
        picture.bgr += static_cast<char>(GetRValue(colour));
    }
    std::string png = EncodePng(picture);
    std::string path = WindowsPathOfHostFile(std::string(TEST_PICTURES_DIR) + "/controls-" + name + ".png");
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, png.data(), static_cast<DWORD>(png.size()), &written, nullptr);
    CloseHandle(file);
}

// A surface of its own to paint on directly, white at first.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height)
    {
        WindowDc screen(nullptr);
        dc_.reset(CreateCompatibleDC(screen.get()));
        bitmap_.reset(CreateCompatibleBitmap(screen.get(), width, height));
        select_ = std::make_unique<SelectGuard>(dc_.get(), bitmap_.get());
        Fill(kWhite);
    }
    ~Canvas() { select_.reset(); }

    HDC dc() const { return dc_.get(); }
    RECT rect() const { return RECT{0, 0, width_, height_}; }
    void Fill(COLORREF colour)
    {
        UniqueGdiObject brush(CreateSolidBrush(colour));
        RECT all = rect();
        FillRect(dc(), &all, static_cast<HBRUSH>(brush.get()));
    }
    Image Read() const { return CopyDc(dc(), width_, height_); }

private:
    int width_;
    int height_;
    UniqueMemoryDc dc_;
    UniqueGdiObject bitmap_;
    std::unique_ptr<SelectGuard> select_;
};

// --- The host window ------------------------------------------------------------------------

// Stands in for a dialog: its background is the dialogs' colour, and it reflects WM_DRAWITEM to
// the attached control as the dialog layer does.
LRESULT CALLBACK HostProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        SubclassedControl* control = SubclassedControl::FromWindow(item->hwndItem);
        if (control != nullptr && control->DrawItem(*item)) return TRUE;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

constexpr char kHostClass[] = "TavoControlsTestHost";

class Host {
public:
    Host()
    {
        static UniqueGdiObject background(CreateSolidBrush(kDialogColour));
        static bool registered = [] {
            INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_PROGRESS_CLASS};
            InitCommonControlsEx(&controls);
            WNDCLASSA windowClass = {};
            windowClass.lpfnWndProc = HostProcedure;
            windowClass.hInstance = GetModuleHandleA(nullptr);
            windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
            windowClass.hbrBackground = static_cast<HBRUSH>(background.get());
            windowClass.lpszClassName = kHostClass;
            return RegisterClassA(&windowClass) != 0;
        }();
        EXPECT_TRUE(registered);
        window_ = CreateWindowExA(WS_EX_TOOLWINDOW, kHostClass, "controls", WS_POPUP | WS_VISIBLE, kLeft, kTop, 500,
                                  300, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        EXPECT_NE(window_, nullptr);
        UpdateWindow(window_);
    }
    ~Host()
    {
        if (window_ != nullptr) DestroyWindow(window_);
        Pump();
    }
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    HWND get() const { return window_; }

    // A child of `windowClass` at (10, 10) of the host, with the control id `id`.
    HWND Child(const char* windowClass, const char* text, DWORD style, int width, int height, int id = 1000) const
    {
        return CreateWindowExA(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, 10, 10, width, height, window_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
    }

    // Where a point of the host's client area is on the screen.
    static POINT OnScreen(int x, int y) { return POINT{kLeft + x, kTop + y}; }

    // Handles what is queued for this thread, including posted notices.
    static void Pump()
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }

private:
    static constexpr int kLeft = 200;
    static constexpr int kTop = 150;
    HWND window_ = nullptr;
};

// Paints every invalid part of `window` now: the system's own WM_ERASEBKGND and WM_PAINT.
void PaintNow(HWND window)
{
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

bool HasUpdateRegion(HWND window)
{
    return GetUpdateRect(window, nullptr, FALSE) != FALSE;
}

// Cursor places on the bench's desktop: over a host's child, and far from every test window.
void PointAtChild(HWND child, int x, int y)
{
    POINT point = {x, y};
    ClientToScreen(child, &point);
    SetCursorPos(point.x, point.y);
}

void PointAway()
{
    SetCursorPos(1200, 980);
}

// Counts the WM_PAINT messages of a window from a subclass above the control's own.
class PaintCounter {
public:
    explicit PaintCounter(HWND window) : window_(window)
    {
        SetPropA(window_, kProperty, this);
        previous_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure)));
    }
    ~PaintCounter()
    {
        if (!IsWindow(window_)) return;
        SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
        RemovePropA(window_, kProperty);
    }
    PaintCounter(const PaintCounter&) = delete;
    PaintCounter& operator=(const PaintCounter&) = delete;

    int paints = 0;

private:
    static constexpr char kProperty[] = "TavoTest.PaintCounter";

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = static_cast<PaintCounter*>(GetPropA(window, kProperty));
        if (message == WM_PAINT) ++self->paints;
        return CallWindowProcA(self->previous_, window, message, wParam, lParam);
    }

    HWND window_;
    WNDPROC previous_ = nullptr;
};

std::string WindowText(HWND window)
{
    char buffer[256] = {};
    int length = GetWindowTextA(window, buffer, sizeof buffer);
    return std::string(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

// --- SubclassedControl ----------------------------------------------------------------------

TEST(SubclassedControl, AttachesOneObjectAndGivesTheProcedureBack)
{
    Host host;
    HWND window = host.Child("STATIC", "", SS_LEFT, 100, 20, 1005);
    LONG_PTR ownProcedure = GetWindowLongPtrA(window, GWLP_WNDPROC);

    FontLabel first;
    EXPECT_FALSE(first.Attach(host.get(), 999));
    EXPECT_EQ(nullptr, first.hwnd());
    ASSERT_TRUE(first.Attach(host.get(), 1005));
    EXPECT_EQ(window, first.hwnd());
    EXPECT_EQ(&first, SubclassedControl::FromWindow(window));
    EXPECT_NE(ownProcedure, GetWindowLongPtrA(window, GWLP_WNDPROC));
    EXPECT_FALSE(first.Attach(host.get(), 1005));

    FontLabel second;
    EXPECT_FALSE(second.AttachWindow(window));
    EXPECT_EQ(&first, SubclassedControl::FromWindow(window));

    first.Detach();
    EXPECT_EQ(nullptr, first.hwnd());
    EXPECT_EQ(nullptr, SubclassedControl::FromWindow(window));
    EXPECT_EQ(ownProcedure, GetWindowLongPtrA(window, GWLP_WNDPROC));
    EXPECT_TRUE(second.AttachWindow(window));
    EXPECT_EQ(&second, SubclassedControl::FromWindow(window));
}

TEST(SubclassedControl, DestroyingTheWindowDetaches)
{
    Host host;
    HWND window = host.Child(PROGRESS_CLASSA, "", 0, 300, 24);
    PercentBar bar;
    ASSERT_TRUE(bar.AttachWindow(window));
    EXPECT_EQ(0, bar.SetPos(10));
    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_EQ(nullptr, bar.hwnd());
    EXPECT_EQ(-1, bar.SetPos(20));
    EXPECT_EQ(10, bar.position());
}

// A subclass installed after the control's keeps calling through it: once the control object
// has let go, those calls still reach the static control (DefWindowProc would answer 0 here).
TEST(SubclassedControl, LaterSubclassStillReachesTheControlAfterDetach)
{
    Host host;
    HWND window = host.Child("STATIC", "", SS_LEFT, 100, 20, 1005);
    ASSERT_EQ(DLGC_STATIC, SendMessageA(window, WM_GETDLGCODE, 0, 0));
    FontLabel label;
    ASSERT_TRUE(label.AttachWindow(window));
    {
        PaintCounter later(window);
        label.Detach();
        EXPECT_EQ(nullptr, SubclassedControl::FromWindow(window));
        EXPECT_EQ(DLGC_STATIC, SendMessageA(window, WM_GETDLGCODE, 0, 0));
    }
    // The later subclass has put back what it found: the label's procedure, with no label behind it.
    EXPECT_EQ(DLGC_STATIC, SendMessageA(window, WM_GETDLGCODE, 0, 0));
    EXPECT_TRUE(DestroyWindow(window));
}

// --- PercentBar -----------------------------------------------------------------------------

struct BarColours {
    COLORREF bar = GetSysColor(COLOR_HIGHLIGHT);
    COLORREF back = GetSysColor(COLOR_WINDOW);
    COLORREF textOnBack = GetSysColor(COLOR_HIGHLIGHT);
    COLORREF textOnBar = GetSysColor(COLOR_WINDOW);
};

// `text` in `ink` over `fill`, centred on one line in the default font of a fresh memory
// context: one side of the bar as it must look, without any clipping.
Image TextOver(int width, int height, COLORREF fill, COLORREF ink, const std::string& text)
{
    Canvas canvas(width, height);
    canvas.Fill(fill);
    SetBkMode(canvas.dc(), TRANSPARENT);
    SetTextColor(canvas.dc(), ink);
    RECT rect = canvas.rect();
    DrawTextA(canvas.dc(), text.c_str(), static_cast<int>(text.size()), &rect,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    return canvas.Read();
}

// What the bar must show: `text` over the done part left of `edge`, over the rest right of it.
Image ExpectedBar(int width, int height, int edge, const std::string& text)
{
    BarColours colours;
    Image done = TextOver(width, height, colours.bar, colours.textOnBar, text);
    Image expected = TextOver(width, height, colours.back, colours.textOnBack, text);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < edge && x < width; ++x) {
            expected.pixels[static_cast<size_t>(y) * width + x] = done.At(x, y);
        }
    }
    return expected;
}

int InkPixels(const Image& image, COLORREF fill)
{
    int count = 0;
    for (COLORREF colour : image.pixels) count += colour != fill ? 1 : 0;
    return count;
}

constexpr int kBarWidth = 300;
constexpr int kBarHeight = 24;

class PercentBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PointAway();
        window_ = host_.Child(PROGRESS_CLASSA, "native", 0, kBarWidth, kBarHeight);
        ASSERT_NE(nullptr, window_);
        ASSERT_TRUE(bar_.AttachWindow(window_));
    }

    Host host_;
    HWND window_ = nullptr;
    PercentBar bar_;
};

TEST(PercentBarWithoutWindow, SetPosAnswersMinusOneAndKeepsThePosition)
{
    PercentBar bar;
    EXPECT_EQ(-1, bar.SetPos(30));
    EXPECT_EQ(0, bar.position());
}

TEST(PercentBarPaint, DonePartAndPercentage)
{
    struct Case {
        int lower, upper, position;
        int edge;  // the done part's width in pixels of 300
        const char* text;
    };
    const Case cases[] = {
        {0, 100, 42, 126, "42%"},
        {0, 100, 0, 0, "0%"},
        {0, 100, 100, 300, "100%"},
        {0, 100, 150, 300, "150%"},  // not clamped: the text says so
        {0, 100, -20, 0, "-20%"},
        {0, 1000, 425, 127, "42%"},  // 127.5 pixels and 42.5 % both cut toward zero
        {-50, 50, 0, 150, "50%"},
        {0, 7, 3, 128, "42%"},  // 3/7 of 300 = 128.57
    };
    Host host;
    PointAway();
    BarColours colours;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + std::string(" of ") + std::to_string(c.lower) + ".." + std::to_string(c.upper));
        HWND window = host.Child(PROGRESS_CLASSA, "", 0, kBarWidth, kBarHeight);
        PaintNow(window);
        PercentBar bar;
        ASSERT_TRUE(bar.AttachWindow(window));
        bar.SetRange(c.lower, c.upper);
        EXPECT_EQ(0, bar.SetPos(c.position));
        EXPECT_FALSE(HasUpdateRegion(window));
        Image shown = CaptureClient(window);
        if (c.position == 42) SavePicture(shown, "bar-42");
        if (c.position == 150) SavePicture(shown, "bar-150");
        // The top row holds no text: exactly the two fills, meeting at the edge.
        if (c.edge > 0) {
            EXPECT_EQ(colours.bar, shown.At(c.edge - 1, 0));
        }
        if (c.edge < kBarWidth) {
            EXPECT_EQ(colours.back, shown.At(c.edge, 0));
        }
        // The whole picture: each side's fill with the text over it in that side's colour.
        Image text = TextOver(kBarWidth, kBarHeight, colours.back, colours.textOnBack, c.text);
        ASSERT_GT(InkPixels(text, colours.back), 0);
        EXPECT_TRUE(shown == ExpectedBar(kBarWidth, kBarHeight, c.edge, c.text));
        DestroyWindow(window);
    }
}

// A text across the edge: over the done part in the window colour, over the rest in the
// highlight colour, each exactly where its part is.
TEST_F(PercentBarTest, TextAcrossTheEdgeTakesTheColourOfEachSide)
{
    const std::string text = "Copying the help files, please wait";
    EXPECT_TRUE(SetWindowTextA(window_, text.c_str()));
    EXPECT_EQ(0, bar_.SetPos(50));
    Image shown = CaptureClient(window_);
    SavePicture(shown, "bar-text-across");
    BarColours colours;
    EXPECT_TRUE(shown.Has(colours.textOnBar, 0, 0, 150, kBarHeight));
    EXPECT_TRUE(shown.Has(colours.textOnBack, 150, 0, kBarWidth, kBarHeight));
    EXPECT_TRUE(shown == ExpectedBar(kBarWidth, kBarHeight, 150, text));
}

TEST_F(PercentBarTest, RepaintsOnlyWhenTheEdgeMoves)
{
    PaintNow(window_);
    PaintCounter counter(window_);
    EXPECT_EQ(0, bar_.SetPos(42));
    EXPECT_EQ(1, counter.paints);
    EXPECT_FALSE(HasUpdateRegion(window_));

    EXPECT_EQ(42, bar_.SetPos(42));
    EXPECT_EQ(1, counter.paints);
    EXPECT_FALSE(HasUpdateRegion(window_));

    // A finer range where 420 of 1000 is the same edge: no repaint either.
    bar_.SetRange(0, 1000);
    EXPECT_EQ(42, bar_.SetPos(420));
    EXPECT_EQ(1, counter.paints);
    EXPECT_EQ(420, bar_.SetPos(430));
    EXPECT_EQ(2, counter.paints);
    EXPECT_TRUE(CaptureClient(window_) == ExpectedBar(kBarWidth, kBarHeight, 129, "43%"));
}

// In a bar of 50 pixels one percent is half a pixel: a step that does not move the edge leaves
// the old percentage on the screen.
TEST_F(PercentBarTest, StepWithinAPixelKeepsTheOldPercentage)
{
    ASSERT_TRUE(SetWindowPos(window_, nullptr, 0, 0, 50, kBarHeight, SWP_NOMOVE | SWP_NOZORDER));
    PaintNow(window_);
    PaintCounter counter(window_);
    EXPECT_EQ(0, bar_.SetPos(42));
    EXPECT_EQ(42, bar_.SetPos(43));
    EXPECT_EQ(1, counter.paints);
    EXPECT_TRUE(CaptureClient(window_) == ExpectedBar(50, kBarHeight, 21, "42%"));
    EXPECT_EQ(43, bar_.SetPos(44));
    EXPECT_EQ(2, counter.paints);
    EXPECT_TRUE(CaptureClient(window_) == ExpectedBar(50, kBarHeight, 22, "44%"));
}

// Only the height changes, so the edge stays at 126: the repaint comes from the size message.
TEST_F(PercentBarTest, ResizeMakesTheSamePositionRepaint)
{
    EXPECT_EQ(0, bar_.SetPos(42));
    ASSERT_TRUE(SetWindowPos(window_, nullptr, 0, 0, kBarWidth, kBarHeight + 6, SWP_NOMOVE | SWP_NOZORDER));
    PaintNow(window_);
    PaintCounter counter(window_);
    EXPECT_EQ(42, bar_.SetPos(42));
    EXPECT_EQ(1, counter.paints);
    EXPECT_EQ(42, bar_.SetPos(42));
    EXPECT_EQ(1, counter.paints);
    EXPECT_TRUE(CaptureClient(window_) == ExpectedBar(kBarWidth, kBarHeight + 6, 126, "42%"));
}

TEST_F(PercentBarTest, SetTextReplacesThePercentageUntilEmpty)
{
    EXPECT_EQ(0, bar_.SetPos(100));
    const Image percentage = ExpectedBar(kBarWidth, kBarHeight, kBarWidth, "100%");
    EXPECT_TRUE(CaptureClient(window_) == percentage);
    // The bar's own text, not the window text "native" it was made with.
    EXPECT_EQ("", WindowText(window_));

    EXPECT_TRUE(SetWindowTextA(window_, "Copying"));
    EXPECT_TRUE(HasUpdateRegion(window_));
    EXPECT_EQ("Copying", WindowText(window_));
    EXPECT_EQ("Copying", bar_.text());
    UpdateWindow(window_);
    Image copying = CaptureClient(window_);
    SavePicture(copying, "bar-set-text");
    EXPECT_TRUE(copying == ExpectedBar(kBarWidth, kBarHeight, kBarWidth, "Copying"));
    EXPECT_FALSE(copying == percentage);

    // The same text again changes nothing on the screen.
    EXPECT_TRUE(SetWindowTextA(window_, "Copying"));
    EXPECT_FALSE(HasUpdateRegion(window_));

    EXPECT_TRUE(SetWindowTextA(window_, ""));
    EXPECT_TRUE(HasUpdateRegion(window_));
    EXPECT_EQ("", WindowText(window_));
    UpdateWindow(window_);
    EXPECT_TRUE(CaptureClient(window_) == percentage);

    // A null text clears as an empty one does.
    SendMessageA(window_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Again"));
    UpdateWindow(window_);
    SendMessageA(window_, WM_SETTEXT, 0, 0);
    EXPECT_TRUE(HasUpdateRegion(window_));
    EXPECT_EQ("", bar_.text());
    UpdateWindow(window_);
    EXPECT_TRUE(CaptureClient(window_) == percentage);
}

TEST_F(PercentBarTest, GetTextCopiesWithinTheBuffer)
{
    // GBK: "A" and the two characters of "测试" (B2 E2, CA D4).
    const char* const gbk = "A\xb2\xe2\xca\xd4";
    struct Case {
        const char* text;
        WPARAM size;
        LRESULT copied;
        const char* answer;
    };
    const Case cases[] = {
        {"Copying", 64, 7, "Copying"},
        {"Copying", 8, 7, "Copying"},
        {"Copying", 7, 6, "Copyin"},
        {"Copying", 4, 3, "Cop"},
        {"Copying", 1, 0, ""},
        {gbk, 6, 5, gbk},
        {gbk, 5, 3, "A\xb2\xe2"},  // never half a character
        {gbk, 4, 3, "A\xb2\xe2"},
        {gbk, 3, 1, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.size));
        SetWindowTextA(window_, c.text);
        char buffer[64];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(c.copied, SendMessageA(window_, WM_GETTEXT, c.size, reinterpret_cast<LPARAM>(buffer)));
        EXPECT_STREQ(c.answer, buffer);
    }
    char untouched = '#';
    EXPECT_EQ(0, SendMessageA(window_, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(&untouched)));
    EXPECT_EQ('#', untouched);
}

TEST_F(PercentBarTest, EraseBackgroundAnswersDoneWithoutDrawing)
{
    Canvas canvas(kBarWidth, kBarHeight);
    canvas.Fill(RGB(255, 0, 0));
    EXPECT_NE(0, SendMessageA(window_, WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.dc()), 0));
    Image after = canvas.Read();
    EXPECT_FALSE(after.Has(GetSysColor(COLOR_HIGHLIGHT)) || after.Has(GetSysColor(COLOR_WINDOW)));
}

// An empty or reversed range paints nothing, and the paint is still completed.
TEST_F(PercentBarTest, EmptyRangeDrawsNothing)
{
    EXPECT_EQ(0, bar_.SetPos(42));
    const Image before = CaptureClient(window_);
    const std::pair<int, int> ranges[] = {{50, 50}, {100, 0}};
    for (const auto& range : ranges) {
        SCOPED_TRACE(std::to_string(range.first) + ".." + std::to_string(range.second));
        bar_.SetRange(range.first, range.second);
        bar_.SetPos(60);
        PaintNow(window_);
        EXPECT_FALSE(HasUpdateRegion(window_));
        EXPECT_TRUE(CaptureClient(window_) == before);
    }
}

// --- BufferedDC -----------------------------------------------------------------------------

TEST(BufferedDc, DrawsOffScreenAndCopiesTheClipBoxInPlace)
{
    const COLORREF blue = RGB(0, 0, 255), red = RGB(255, 0, 0), green = RGB(0, 255, 0);
    Canvas target(100, 50);
    target.Fill(blue);
    IntersectClipRect(target.dc(), 20, 10, 60, 30);
    {
        BufferedDC buffer(target.dc());
        ASSERT_NE(target.dc(), buffer.get());
        UniqueGdiObject brush(CreateSolidBrush(red));
        RECT all = target.rect();
        FillRect(buffer.get(), &all, static_cast<HBRUSH>(brush.get()));
        // The target's coordinates: the clip box's corners.
        SetPixelV(buffer.get(), 20, 10, green);
        SetPixelV(buffer.get(), 59, 29, green);
        EXPECT_EQ(blue, target.Read().At(30, 20));
    }
    SelectClipRgn(target.dc(), nullptr);
    Image after = target.Read();
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 100; ++x) {
            bool inside = x >= 20 && x < 60 && y >= 10 && y < 30;
            bool corner = (x == 20 && y == 10) || (x == 59 && y == 29);
            COLORREF expected = corner ? green : inside ? red : blue;
            ASSERT_EQ(expected, after.At(x, y)) << x << "," << y;
        }
    }
}

// --- RoundButton ----------------------------------------------------------------------------

constexpr int kButtonHeight = 22;

class RoundButtonTest : public ::testing::Test {
protected:
    void Make(int width, DWORD style = BS_DEFPUSHBUTTON | WS_TABSTOP)
    {
        PointAway();
        width_ = width;
        window_ = host_.Child("BUTTON", "OK", style, width, kButtonHeight, IDOK);
        ASSERT_NE(nullptr, window_);
        ASSERT_TRUE(button_.AttachWindow(window_));
        PaintNow(window_);
    }
    void TearDown() override { PointAway(); }

    // Paints the button through DrawItem on a surface of its own, in the dialogs' colour.
    Image DrawOnCanvas(UINT state)
    {
        Canvas canvas(width_, kButtonHeight);
        canvas.Fill(kDialogColour);
        DRAWITEMSTRUCT item = {};
        item.CtlType = ODT_BUTTON;
        item.CtlID = IDOK;
        item.itemAction = ODA_DRAWENTIRE;
        item.itemState = state;
        item.hwndItem = window_;
        item.hDC = canvas.dc();
        item.rcItem = canvas.rect();
        EXPECT_TRUE(button_.DrawItem(item));
        return canvas.Read();
    }

    Host host_;
    HWND window_ = nullptr;
    int width_ = 0;
    RoundButton button_;
};

TEST_F(RoundButtonTest, AttachingMakesTheButtonOwnerDrawn)
{
    Make(88);
    LONG style = GetWindowLongA(window_, GWL_STYLE);
    EXPECT_EQ(BS_OWNERDRAW, style & BS_TYPEMASK);
    EXPECT_NE(0, style & WS_TABSTOP);
}

TEST_F(RoundButtonTest, PlainLookHasOutlineGradientAndShadowLines)
{
    struct Case {
        int width;
        int lines;
    };
    for (const Case& c : {Case{88, 3}, Case{60, 2}, Case{61, 3}}) {
        SCOPED_TRACE(c.width);
        if (window_ != nullptr) {
            button_.Detach();
            DestroyWindow(window_);
        }
        Make(c.width);
        Image shown = CaptureClient(window_);
        SavePicture(shown, "button-plain-" + std::to_string(c.width));
        const int w = c.width, bottom = kButtonHeight;
        // The outline, white inside it.
        EXPECT_EQ(kOutline, shown.At(w / 2, 0));
        EXPECT_EQ(kOutline, shown.At(w / 2, bottom - 1));
        EXPECT_EQ(kOutline, shown.At(0, bottom / 2));
        EXPECT_EQ(kOutline, shown.At(w - 1, bottom / 2));
        EXPECT_EQ(kWhite, shown.At(1, bottom / 2));
        EXPECT_EQ(kWhite, shown.At(w / 2, 1));
        // Shadow line i along the bottom (row bottom - 2 - i) and the right (column w - 2 - i).
        for (int i = 0; i < c.lines; ++i) {
            EXPECT_EQ(kShadow[i], shown.At(5, bottom - 2 - i)) << "line " << i;
            EXPECT_EQ(kShadow[i], shown.At(w - 2 - i, 10)) << "line " << i;
        }
        // The face from (2, 2) to (w - 2, 20): row y has gradient step 63 * (y - 2) / 18.
        const int faceHeight = bottom - 4;
        for (int y = 2; y < bottom - 2 - c.lines; ++y) {
            EXPECT_EQ(GradientStep(63 * (y - 2) / faceHeight), shown.At(5, y)) << "row " << y;
        }
        EXPECT_EQ(GradientStep(63 * 8 / faceHeight), shown.At(w - 2 - c.lines, 10));
        EXPECT_FALSE(shown.Has(kAmber));
        // The caption in the context's text colour, near the middle.
        EXPECT_TRUE(shown.Has(kBlack, w / 2 - 12, 4, w / 2 + 12, bottom - 4));
    }
}

// Handles this thread's messages until `done` holds or 3 seconds have passed.
template <typename Condition>
bool PumpUntil(Condition done)
{
    DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > 3000) return false;
        Host::Pump();
        Sleep(10);
    }
    return true;
}

// Handles this thread's messages for a tenth of a second.
void PumpAWhile()
{
    DWORD start = GetTickCount();
    while (GetTickCount() - start < 100) {
        Host::Pump();
        Sleep(10);
    }
}

// The real pointer on the bench's desktop: entering repaints once with the amber frame,
// moving within repaints nothing, leaving (the notice the button asked for) repaints once.
TEST_F(RoundButtonTest, HoverFrameComesWithThePointerAndGoesWhenItLeaves)
{
    Make(88);
    const Image plain = CaptureClient(window_);
    PaintCounter counter(window_);

    PointAtChild(window_, 20, 11);
    ASSERT_TRUE(PumpUntil([&] { return button_.hover(); }));
    UpdateWindow(window_);
    EXPECT_EQ(1, counter.paints);
    Image hovered = CaptureClient(window_);
    SavePicture(hovered, "button-hover");
    // The 2-pixel amber pen on (2, 2)-(87, 21) lies across that rectangle's edges, just inside
    // the dark outline: rows 1-2 and 19-20, columns 1-2 and 85-86.
    struct Pixel {
        int x, y;
        COLORREF colour;
    };
    const Pixel frame[] = {
        {44, 0, kOutline}, {44, 1, kAmber}, {44, 2, kAmber}, {44, 3, kWhite},
        {44, 21, kOutline}, {44, 20, kAmber}, {44, 19, kAmber}, {44, 18, kWhite},
        {0, 11, kOutline}, {1, 11, kAmber}, {2, 11, kAmber}, {3, 11, kWhite},
        {87, 11, kOutline}, {86, 11, kAmber}, {85, 11, kAmber}, {84, 11, kWhite},
    };
    for (const Pixel& pixel : frame) {
        EXPECT_EQ(pixel.colour, hovered.At(pixel.x, pixel.y)) << pixel.x << "," << pixel.y;
    }
    // Inside the amber frame the face is plain white: no gradient, no shadow lines.
    EXPECT_EQ(kWhite, hovered.At(8, 5));
    EXPECT_EQ(kWhite, hovered.At(8, 17));
    EXPECT_FALSE(hovered.Has(kShadow[0]) || hovered.Has(kShadow[1]) || hovered.Has(kShadow[2]));

    PointAtChild(window_, 30, 12);
    PumpAWhile();
    EXPECT_TRUE(button_.hover());
    EXPECT_FALSE(HasUpdateRegion(window_));
    EXPECT_EQ(1, counter.paints);

    PointAway();
    EXPECT_TRUE(PumpUntil([&] { return !button_.hover(); }));
    UpdateWindow(window_);
    EXPECT_EQ(2, counter.paints);
    EXPECT_TRUE(CaptureClient(window_) == plain);
}

// The messages themselves, as a dialog's button gets them: a move sets hover and invalidates
// with erasing, a leave clears it, answers 0 and invalidates again.
TEST_F(RoundButtonTest, MoveAndLeaveMessagesInvalidateOnEachChange)
{
    Make(88);
    PointAtChild(window_, 20, 11);
    ASSERT_TRUE(PumpUntil([&] { return button_.hover(); }));
    UpdateWindow(window_);
    EXPECT_EQ(0, SendMessageA(window_, WM_MOUSELEAVE, 0, 0));
    EXPECT_FALSE(button_.hover());
    EXPECT_TRUE(HasUpdateRegion(window_));
    UpdateWindow(window_);

    SendMessageA(window_, WM_MOUSEMOVE, 0, MAKELPARAM(20, 11));
    EXPECT_TRUE(button_.hover());
    EXPECT_TRUE(HasUpdateRegion(window_));
    UpdateWindow(window_);
    SendMessageA(window_, WM_MOUSEMOVE, 0, MAKELPARAM(21, 11));
    EXPECT_FALSE(HasUpdateRegion(window_));
}

TEST_F(RoundButtonTest, PressedLookIsWhiteWithTheDarkFrameAndClearsHover)
{
    Make(88);
    PointAtChild(window_, 20, 11);
    SendMessageA(window_, WM_MOUSEMOVE, 0, MAKELPARAM(20, 11));
    ASSERT_TRUE(button_.hover());

    Image pressed = DrawOnCanvas(ODS_SELECTED);
    SavePicture(pressed, "button-pressed");
    EXPECT_FALSE(button_.hover());
    EXPECT_EQ(kOutline, pressed.At(44, 0));
    EXPECT_EQ(kOutline, pressed.At(44, kButtonHeight - 1));
    EXPECT_EQ(kOutline, pressed.At(0, 11));
    EXPECT_EQ(kOutline, pressed.At(87, 11));
    // White everywhere inside the frame away from the caption: the columns near both sides.
    for (int y = 1; y < kButtonHeight - 1; ++y) {
        for (int x : {1, 2, 5, 10, 77, 82, 85, 86}) EXPECT_EQ(kWhite, pressed.At(x, y)) << x << "," << y;
    }
    EXPECT_FALSE(pressed.Has(kAmber) || pressed.Has(kShadow[0]) || pressed.Has(GradientStep(28)));

    // The next move brings the amber frame back.
    SendMessageA(window_, WM_MOUSEMOVE, 0, MAKELPARAM(21, 11));
    EXPECT_TRUE(button_.hover());
    EXPECT_TRUE(DrawOnCanvas(0).Has(kAmber));
}

TEST_F(RoundButtonTest, DisabledCaptionIsEmbossedGreyAndTheFrameStays)
{
    Make(88);
    const COLORREF grey = GetSysColor(COLOR_3DSHADOW);
    Image enabled = DrawOnCanvas(0);
    Image disabled = DrawOnCanvas(ODS_DISABLED);
    SavePicture(disabled, "button-disabled");
    const int left = 24, top = 3, right = 64, bottom = 19;
    EXPECT_TRUE(enabled.Has(kBlack, left, top, right, bottom));
    EXPECT_FALSE(enabled.Has(grey, left, top, right, bottom));
    EXPECT_TRUE(disabled.Has(grey, left, top, right, bottom));
    EXPECT_FALSE(disabled.Has(kBlack, left, top, right, bottom));
    for (const Image* image : {&enabled, &disabled}) {
        EXPECT_EQ(kOutline, image->At(44, 0));
        EXPECT_EQ(kShadow[0], image->At(5, 20));
    }
}

// The ink rows and columns of a caption drawn alone on white.
RECT InkBox(const Image& image)
{
    RECT box = {image.width, image.height, -1, -1};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.At(x, y) == kWhite) continue;
            box.left = x < box.left ? x : box.left;
            box.top = y < box.top ? y : box.top;
            box.right = x + 1 > box.right ? x + 1 : box.right;
            box.bottom = y + 1 > box.bottom ? y + 1 : box.bottom;
        }
    }
    return box;
}

TEST(RoundButtonCaption, AmpersandUnderlinesTheNextCharacterAndCaptionIsCentred)
{
    RoundButton button;
    auto draw = [&](const std::string& text) {
        Canvas canvas(88, 22);
        RECT rect = canvas.rect();
        button.DrawCaption(canvas.dc(), text, rect, false);
        return InkBox(canvas.Read());
    };
    RECT plain = draw("W");
    RECT marked = draw("&W");
    ASSERT_GT(plain.right, plain.left);
    // An underline below the letter, and no ampersand beside it.
    EXPECT_GT(marked.bottom, plain.bottom);
    EXPECT_LE(marked.right - marked.left, plain.right - plain.left + 3);
    // Centred: the letter's ink sits in the middle of 88 x 22 within a pixel or two.
    EXPECT_NEAR(44, (plain.left + plain.right) / 2, 2);
    EXPECT_NEAR(11, (plain.top + plain.bottom) / 2, 3);
}

// --- FontLabel ------------------------------------------------------------------------------

TEST(FontLabel, FontHeightIsMinusThePointsAtTheResolutionRounded)
{
    struct Case {
        int points, pixelsPerInch, height;
    };
    const Case cases[] = {{9, 96, -12}, {9, 120, -15}, {10, 96, -13}, {11, 96, -15}, {9, 144, -18}, {12, 72, -12}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.height, FontLabel::FontHeight(c.points, c.pixelsPerInch))
            << c.points << " pt at " << c.pixelsPerInch;
    }
}

// The runs of rows that hold ink: one per text line.
int TextLines(const Image& image, COLORREF background)
{
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < image.height; ++y) {
        bool ink = false;
        for (int x = 0; x < image.width && !ink; ++x) ink = image.At(x, y) != background;
        if (ink && !inLine) ++lines;
        inLine = ink;
    }
    return lines;
}

TEST(FontLabel, TextWrapsAtWordsTransparentlyOverTheDialogColour)
{
    struct Case {
        int width;
        bool wraps;
    };
    for (const Case& c : {Case{70, true}, Case{400, false}}) {
        SCOPED_TRACE(c.width);
        Host host;
        HWND window = host.Child("STATIC", "", SS_LEFT, c.width, 100, 1005);
        FontLabel label;
        ASSERT_TRUE(label.AttachWindow(window));
        label.SetText("alpha beta gamma delta epsilon");
        RedrawWindow(host.get(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        Image shown = CaptureClient(window);
        SavePicture(shown, "label-" + std::to_string(c.width));
        int lines = TextLines(shown, kDialogColour);
        if (c.wraps) {
            EXPECT_GT(lines, 1);
        } else {
            EXPECT_EQ(1, lines);
        }
        // Black text, nothing filled behind it: the last rows are the dialog's colour.
        bool dark = false;
        for (COLORREF colour : shown.pixels) {
            dark = dark || (GetRValue(colour) < 80 && GetGValue(colour) < 80 && GetBValue(colour) < 80);
        }
        EXPECT_TRUE(dark);
        for (int x = 0; x < c.width; ++x) ASSERT_EQ(kDialogColour, shown.At(x, 99)) << x;
        EXPECT_EQ(kDialogColour, shown.At(c.width - 1, 0));
    }
}

TEST(FontLabel, WindowTextFollowsTheLabelTextWithoutARepaint)
{
    Host host;
    HWND window = host.Child("STATIC", "template", SS_LEFT, 200, 40, 1005);
    FontLabel label;
    label.SetText("before attaching");
    ASSERT_TRUE(label.AttachWindow(window));
    EXPECT_EQ("before attaching", WindowText(window));
    RedrawWindow(host.get(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const Image before = CaptureClient(window);
    label.SetText("after attaching");
    EXPECT_EQ("after attaching", label.text());
    EXPECT_EQ("after attaching", WindowText(window));
    // Nothing is painted, by the label or by the static control behind it.
    EXPECT_FALSE(HasUpdateRegion(window));
    EXPECT_TRUE(CaptureClient(window) == before);
}

}  // namespace
