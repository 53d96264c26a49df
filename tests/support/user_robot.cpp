#include "tests/support/user_robot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "common/text/mbcs.h"
#include "common/win/ansi.h"
#include "common/win/gdi_objects.h"
#include "tests/support/temp_folder.h"

namespace {

// A window that does not answer within this time is treated as having no text: the robot must
// never hang on a program that is stuck.
constexpr UINT kAnswerMs = 1000;
// A box is pictured once it is painted and uncovered and two screen copies this far apart are
// the same; one that keeps changing (a progress bar) is taken as it is after kSettleLimitMs.
constexpr DWORD kSettleStepMs = 30;
constexpr DWORD kSettleLimitMs = 1500;

std::string ClassOf(HWND window)
{
    char name[64] = {};
    int length = GetClassNameA(window, name, sizeof name);
    return std::string(name, length > 0 ? length : 0);
}

std::string TextOf(HWND window)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kAnswerMs, &length) || length == 0) {
        return std::string();
    }
    std::string text(length + 1, '\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]), SMTO_ABORTIFHUNG,
                             kAnswerMs, &copied)) {
        return std::string();
    }
    text.resize(copied < length ? copied : length);
    return text;
}

// Where `control` lies inside the picture of `box`.
RECT RectInWindow(HWND box, HWND control)
{
    RECT outer = {}, inner = {};
    GetWindowRect(box, &outer);
    GetWindowRect(control, &inner);
    OffsetRect(&inner, -outer.left, -outer.top);
    return inner;
}

struct Controls {
    std::string text;
    std::vector<std::pair<int, std::string>> buttons;
    HWND iconControl = nullptr;
    HICON icon = nullptr;
};

BOOL CALLBACK CollectControl(HWND control, LPARAM context)
{
    Controls& controls = *reinterpret_cast<Controls*>(context);
    if (!IsWindowVisible(control)) return TRUE;
    std::string kind = ClassOf(control);
    LONG style = GetWindowLongA(control, GWL_STYLE);
    if (lstrcmpiA(kind.c_str(), "Static") == 0) {
        LONG type = style & SS_TYPEMASK;
        if (type == SS_ICON) {
            DWORD_PTR icon = 0;
            if (controls.icon == nullptr &&
                SendMessageTimeoutA(control, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, kAnswerMs, &icon) && icon != 0) {
                controls.icon = reinterpret_cast<HICON>(icon);
                controls.iconControl = control;
            }
        } else if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT || type == SS_SIMPLE ||
                   type == SS_LEFTNOWORDWRAP || type == SS_OWNERDRAW) {
            // A message box's text is its one such control (id 65535); a dialog's labels are read
            // in tab order, one a line.
            std::string text = TextOf(control);
            if (!text.empty()) {
                if (!controls.text.empty()) controls.text += "\n";
                controls.text += text;
            }
        }
    } else if (lstrcmpiA(kind.c_str(), "Button") == 0) {
        LONG type = style & BS_TYPEMASK;
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW) {
            controls.buttons.emplace_back(GetDlgCtrlID(control), TextOf(control));
        }
    }
    return TRUE;
}

// The system icons a box can show, as this process loads them.
struct SystemIcon {
    LPCSTR name;
    BoxIcon icon;
};
const SystemIcon kSystemIcons[] = {
    {IDI_ASTERISK, BoxIcon::Information},
    {IDI_EXCLAMATION, BoxIcon::Warning},
    {IDI_HAND, BoxIcon::Error},
    {IDI_QUESTION, BoxIcon::Question},
};

// The format of a Picture: 24-bit rows, top-down.
BITMAPINFO PictureBitmapInfo(int width, int height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// Draws `icon` as a Static control of `width` x `height` draws it over a background of `fill`.
bool RenderIcon(HICON icon, int width, int height, const unsigned char* fill, Picture* out)
{
    const BITMAPINFO info = PictureBitmapInfo(width, height);
    WindowDc screen(nullptr);
    UniqueMemoryDc dc(CreateCompatibleDC(screen.get()));
    void* bits = nullptr;
    UniqueGdiObject bitmap(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dc || !bitmap || bits == nullptr) return false;
    SelectGuard select(dc.get(), bitmap.get());
    if (!select.selected()) return false;
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
    unsigned char* rows = static_cast<unsigned char*>(bits);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* pixel = rows + y * stride + x * 3;
            pixel[0] = fill[0];
            pixel[1] = fill[1];
            pixel[2] = fill[2];
        }
    }
    if (!DrawIconEx(dc.get(), 0, 0, icon, width, height, 0, nullptr, DI_NORMAL)) return false;
    GdiFlush();
    out->width = width;
    out->height = height;
    out->bgr.clear();
    for (int y = 0; y < height; ++y) out->bgr.append(reinterpret_cast<char*>(rows + y * stride), width * 3);
    return true;
}

// Which system icon the pixels of `area` in `grab` show. The handle of another process's icon
// cannot be read or drawn here (Wine refuses icons of other processes), so the icon is told by
// its picture: each system icon is drawn as the control draws it and compared with the screen.
BoxIcon IconByPixels(const Picture& grab, RECT area)
{
    int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0 || area.left < 0 || area.top < 0 || area.right > grab.width ||
        area.bottom > grab.height) {
        return BoxIcon::Other;
    }
    auto at = [&](int x, int y) {
        return reinterpret_cast<const unsigned char*>(grab.bgr.data()) + (static_cast<size_t>(y) * grab.width + x) * 3;
    };
    // The corners of the system icons are transparent: the top-left pixel is the background.
    const unsigned char* fill = at(area.left, area.top);
    BoxIcon best = BoxIcon::Other;
    uint64_t bestDifference = UINT64_MAX;
    for (const SystemIcon& candidate : kSystemIcons) {
        Picture drawn;
        if (!RenderIcon(LoadIconA(nullptr, candidate.name), width, height, fill, &drawn)) continue;
        uint64_t difference = 0;
        for (int y = 0; y < height; ++y) {
            const unsigned char* screen = at(area.left, area.top + y);
            const unsigned char* mine = reinterpret_cast<const unsigned char*>(drawn.bgr.data()) + y * width * 3;
            for (int i = 0; i < width * 3; ++i) difference += std::abs(screen[i] - mine[i]);
        }
        if (difference < bestDifference) {
            bestDifference = difference;
            best = candidate.icon;
        }
    }
    // The same icon drawn the same way gives the same pixels; the slack (half a step of one
    // channel a pixel on average) is for a blend that rounds differently, and stays far below
    // the difference of the two closest system icons (information and question: about five).
    uint64_t channels = static_cast<uint64_t>(width) * height * 3;
    return bestDifference * 2 <= channels ? best : BoxIcon::Other;
}

BoxIcon IconOf(const Controls& controls, HWND box, DWORD processId, const Picture& grab)
{
    if (controls.icon == nullptr) return BoxIcon::None;
    // In the robot's own process the shared system icons are the very handles LoadIcon answers.
    if (processId == GetCurrentProcessId()) {
        for (const SystemIcon& candidate : kSystemIcons) {
            if (LoadIconA(nullptr, candidate.name) == controls.icon) return candidate.icon;
        }
    }
    return IconByPixels(grab, RectInWindow(box, controls.iconControl));
}

BOOL CALLBACK FindUnpainted(HWND control, LPARAM context)
{
    if (!GetUpdateRect(control, nullptr, FALSE)) return TRUE;
    *reinterpret_cast<bool*>(context) = true;
    return FALSE;
}

// Whether some part of `box` or of its controls still waits for its paint.
bool WaitsForPaint(HWND box)
{
    bool waiting = GetUpdateRect(box, nullptr, FALSE) != FALSE;
    if (!waiting) EnumChildWindows(box, FindUnpainted, reinterpret_cast<LPARAM>(&waiting));
    return waiting;
}

// Whether a visible window above `box` overlaps it: the tests of other programs share the one
// desktop, and their boxes appear at the same place, the middle of the screen.
bool Covered(HWND box)
{
    RECT mine = {};
    GetWindowRect(box, &mine);
    for (HWND above = GetWindow(box, GW_HWNDPREV); above != nullptr; above = GetWindow(above, GW_HWNDPREV)) {
        RECT theirs = {}, common = {};
        if (IsWindowVisible(above) && GetWindowRect(above, &theirs) && IntersectRect(&common, &mine, &theirs)) {
            return true;
        }
    }
    return false;
}

bool SamePicture(const Picture& a, const Picture& b)
{
    return a.width == b.width && a.height == b.height && a.bgr == b.bgr;
}

// Only ASCII letters and digits of `text` (at most `limit`), other runs become one '-'.
std::string AsciiName(const std::string& text, size_t limit)
{
    std::string name;
    for (char c : text) {
        if (name.size() >= limit) break;
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (plain) {
            name += c;
        } else if (!name.empty() && name.back() != '-') {
            name += '-';
        }
    }
    while (!name.empty() && name.back() == '-') name.pop_back();
    return name;
}

// The pictures of one test are numbered on across all its robots, so that robots sharing a
// folder do not write over each other's pictures.
int NextPictureNumber(const std::string& stem)
{
    static std::mutex lock;
    static std::map<std::string, int> numbers;
    std::lock_guard<std::mutex> hold(lock);
    return ++numbers[stem];
}

// What the user presses when the plan says nothing: OK when there is one, else the first button.
int DefaultButton(const std::vector<std::pair<int, std::string>>& buttons)
{
    for (const auto& button : buttons) {
        if (button.first == IDOK) return IDOK;
    }
    return buttons.empty() ? RobotStep::kNoPress : buttons.front().first;
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM context)
{
    reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
    return TRUE;
}

void PutBigEndian(std::string& out, uint32_t value)
{
    out += static_cast<char>(value >> 24);
    out += static_cast<char>(value >> 16);
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value);
}

void PutLittleEndian(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
}

uint32_t Crc32(const std::string& bytes, size_t from)
{
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        ready = true;
    }
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); ++i) {
        crc = table[(crc ^ static_cast<unsigned char>(bytes[i])) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

uint32_t Adler32(const std::string& bytes)
{
    uint32_t a = 1, b = 0;
    for (unsigned char byte : bytes) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

// One PNG chunk: length, type, data, and the CRC of type and data.
void PutChunk(std::string& out, const char* type, const std::string& data)
{
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    size_t typeAt = out.size();
    out.append(type, 4);
    out += data;
    PutBigEndian(out, Crc32(out, typeAt));
}

}  // namespace

std::string EncodePng(const Picture& picture)
{
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.bgr.size() != static_cast<size_t>(picture.width) * picture.height * 3) {
        return std::string();
    }
    // Each row: filter type 0 (none), then red, green, blue.
    std::string raw;
    raw.reserve((static_cast<size_t>(picture.width) * 3 + 1) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        raw += '\0';
        const char* row = picture.bgr.data() + static_cast<size_t>(y) * picture.width * 3;
        for (int x = 0; x < picture.width; ++x) {
            raw += row[x * 3 + 2];
            raw += row[x * 3 + 1];
            raw += row[x * 3];
        }
    }
    // A zlib stream of stored blocks (at most 65535 bytes each), no compression.
    std::string zlib = "\x78\x01";
    for (size_t at = 0; at < raw.size();) {
        size_t length = raw.size() - at < 65535 ? raw.size() - at : 65535;
        bool last = at + length == raw.size();
        zlib += static_cast<char>(last ? 1 : 0);
        PutLittleEndian(zlib, static_cast<uint32_t>(length), 2);
        PutLittleEndian(zlib, static_cast<uint32_t>(~length & 0xFFFF), 2);
        zlib.append(raw, at, length);
        at += length;
    }
    PutBigEndian(zlib, Adler32(raw));

    std::string header;
    PutBigEndian(header, static_cast<uint32_t>(picture.width));
    PutBigEndian(header, static_cast<uint32_t>(picture.height));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter set, not interlaced

    std::string png("\x89PNG\r\n\x1a\n", 8);
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", std::string());
    return png;
}

std::string EncodeBmp(const Picture& picture)
{
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.bgr.size() != static_cast<size_t>(picture.width) * picture.height * 3) {
        return std::string();
    }
    const size_t rowBytes = static_cast<size_t>(picture.width) * 3;
    const size_t stride = (rowBytes + 3) & ~static_cast<size_t>(3);
    const uint32_t headers = 14 + 40;
    const uint32_t pixels = static_cast<uint32_t>(stride * picture.height);
    std::string bmp = "BM";
    PutLittleEndian(bmp, headers + pixels, 4);
    PutLittleEndian(bmp, 0, 4);  // reserved
    PutLittleEndian(bmp, headers, 4);
    PutLittleEndian(bmp, 40, 4);  // BITMAPINFOHEADER
    PutLittleEndian(bmp, static_cast<uint32_t>(picture.width), 4);
    PutLittleEndian(bmp, static_cast<uint32_t>(picture.height), 4);  // positive: rows bottom-up
    PutLittleEndian(bmp, 1, 2);
    PutLittleEndian(bmp, 24, 2);
    PutLittleEndian(bmp, BI_RGB, 4);
    PutLittleEndian(bmp, pixels, 4);
    PutLittleEndian(bmp, 2835, 4);  // 72 dpi
    PutLittleEndian(bmp, 2835, 4);
    PutLittleEndian(bmp, 0, 4);
    PutLittleEndian(bmp, 0, 4);
    for (int y = picture.height - 1; y >= 0; --y) {
        bmp.append(picture.bgr, static_cast<size_t>(y) * rowBytes, rowBytes);
        bmp.append(stride - rowBytes, '\0');
    }
    return bmp;
}

RobotOptions OwnProcessBoxes(const std::string& pictureFolder)
{
    RobotOptions options;
    options.processes = {GetCurrentProcessId()};
    options.pictureFolder = pictureFolder;
    return options;
}

bool CaptureWindow(HWND window, Picture* picture)
{
    RECT rect = {};
    if (!IsWindow(window) || !GetWindowRect(window, &rect)) return false;
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return false;
    const BITMAPINFO info = PictureBitmapInfo(width, height);
    // From the screen, not PrintWindow: Wine's PrintWindow paints neither the frame nor the
    // controls, and the bench's one virtual desktop keeps every window on the screen.
    WindowDc screen(nullptr);
    UniqueMemoryDc dc(CreateCompatibleDC(screen.get()));
    void* bits = nullptr;
    UniqueGdiObject bitmap(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (screen.get() == nullptr || !dc || !bitmap || bits == nullptr) return false;
    SelectGuard select(dc.get(), bitmap.get());
    if (!select.selected() || !BitBlt(dc.get(), 0, 0, width, height, screen.get(), rect.left, rect.top, SRCCOPY)) {
        return false;
    }
    GdiFlush();
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    const size_t stride = (rowBytes + 3) & ~static_cast<size_t>(3);
    picture->width = width;
    picture->height = height;
    picture->bgr.clear();
    picture->bgr.reserve(rowBytes * height);
    for (int y = 0; y < height; ++y) picture->bgr.append(static_cast<const char*>(bits) + y * stride, rowBytes);
    return true;
}

std::string PictureFileName(const std::string& stem, int number, const std::string& caption, bool png)
{
    char counter[16];
    std::snprintf(counter, sizeof counter, "%03d-", number);
    std::string name = AsciiName(caption, 40);
    if (name.empty()) name = "box";
    std::string prefix = AsciiName(stem, 80);
    return (prefix.empty() ? std::string() : prefix + "-") + counter + name + (png ? ".png" : ".bmp");
}

bool CapturePaintedWindow(HWND window, Picture* picture)
{
    DWORD start = GetTickCount();
    Picture last;
    while (IsWindow(window)) {
        bool late = GetTickCount() - start >= kSettleLimitMs;
        if (!late && Covered(window)) {
            SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
        }
        // Once its thread answers, a paint that was under way has ended; what the update
        // regions still hold is painted next.
        DWORD_PTR ignored = 0;
        SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kAnswerMs, &ignored);
        if (!late && (Covered(window) || WaitsForPaint(window))) {
            last = Picture();
            Sleep(10);
            continue;
        }
        // Two copies a moment apart agree: the drawing has reached the screen.
        Picture next;
        if (!CaptureWindow(window, &next)) break;
        if (late || SamePicture(next, last)) {
            *picture = std::move(next);
            return true;
        }
        last = std::move(next);
        Sleep(kSettleStepMs);
    }
    if (last.width == 0) return false;
    *picture = std::move(last);
    return true;
}

UserRobot::UserRobot(RobotOptions options) : options_(std::move(options))
{
    // Pictures are named after the test that runs the robot, so each test's pictures stay apart.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test != nullptr) stem_ = std::string(test->test_suite_name()) + "." + test->name();
    InitializeCriticalSection(&lock_);
    InitializeConditionVariable(&changed_);
    // The desktop and the shell are never boxes of the programs under test, whoever is watched.
    GetWindowThreadProcessId(GetDesktopWindow(), &desktopProcess_);
    if (GetShellWindow() != nullptr) GetWindowThreadProcessId(GetShellWindow(), &shellProcess_);
    stop_.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    thread_.reset(CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr));
}

UserRobot::~UserRobot()
{
    SetEvent(stop_.get());
    if (thread_) WaitForSingleObject(thread_.get(), INFINITE);
    thread_.reset();
    DeleteCriticalSection(&lock_);
}

void UserRobot::WatchProcess(DWORD processId)
{
    EnterCriticalSection(&lock_);
    options_.processes.push_back(processId);
    LeaveCriticalSection(&lock_);
}

void UserRobot::Plan(std::vector<RobotStep> steps)
{
    EnterCriticalSection(&lock_);
    plan_ = std::move(steps);
    used_.assign(plan_.size(), false);
    LeaveCriticalSection(&lock_);
}

std::vector<SeenBox> UserRobot::Seen() const
{
    EnterCriticalSection(&lock_);
    std::vector<SeenBox> copy = seen_;
    LeaveCriticalSection(&lock_);
    return copy;
}

bool UserRobot::WaitForBoxes(size_t count, DWORD timeoutMs) const
{
    DWORD start = GetTickCount();
    EnterCriticalSection(&lock_);
    bool enough = false;
    for (;;) {
        size_t handled = 0;
        for (const SeenBox& box : seen_) handled += box.handled ? 1 : 0;
        enough = handled >= count;
        DWORD waited = GetTickCount() - start;
        if (enough || waited >= timeoutMs) break;
        SleepConditionVariableCS(&changed_, &lock_, timeoutMs - waited);
    }
    LeaveCriticalSection(&lock_);
    return enough;
}

DWORD WINAPI UserRobot::ThreadMain(void* context)
{
    UserRobot& robot = *static_cast<UserRobot*>(context);
    // Nothing may escape the thread: a failure only leaves boxes unhandled, which the test sees.
    try {
        std::vector<Tracked> tracked;
        while (WaitForSingleObject(robot.stop_.get(), robot.options_.pollMs) == WAIT_TIMEOUT) robot.Poll(tracked);
    } catch (...) {
    }
    return 0;
}

bool UserRobot::Watches(DWORD processId) const
{
    if (processId == 0) return false;
    EnterCriticalSection(&lock_);
    bool watched = false;
    if (options_.anyProcess) {
        watched = processId != desktopProcess_ && processId != shellProcess_;
    } else {
        for (DWORD listed : options_.processes) watched = watched || listed == processId;
    }
    LeaveCriticalSection(&lock_);
    return watched;
}

void UserRobot::Poll(std::vector<Tracked>& tracked)
{
    // A box that went away before its turn (its program closed it) counts as handled, unpressed.
    for (auto it = tracked.begin(); it != tracked.end();) {
        if (IsWindow(it->window)) {
            ++it;
            continue;
        }
        if (!it->done) {
            EnterCriticalSection(&lock_);
            seen_[it->index].handled = true;
            LeaveCriticalSection(&lock_);
            WakeAllConditionVariable(&changed_);
        }
        it = tracked.erase(it);
    }

    std::vector<HWND> windows;
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
    for (HWND window : windows) {
        bool known = false;
        for (const Tracked& t : tracked) known = known || t.window == window;
        if (known || !IsWindowVisible(window) || ClassOf(window) != "#32770") continue;
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        if (!Watches(processId)) continue;

        SeenBox box;
        box.window = window;
        box.processId = processId;
        box.appearedTick = GetTickCount();
        GetWindowRect(window, &box.rect);
        Picture grab;
        CapturePaintedWindow(window, &grab);
        Controls controls;
        EnumChildWindows(window, CollectControl, reinterpret_cast<LPARAM>(&controls));
        box.caption = TextOf(window);
        box.text = controls.text;
        box.buttons = controls.buttons;
        box.icon = IconOf(controls, window, processId, grab);

        EnterCriticalSection(&lock_);
        RobotStep step;
        for (size_t i = 0; i < plan_.size(); ++i) {
            if (used_[i]) continue;
            const std::string& match = plan_[i].match;
            if (match.empty() || ContainsText(box.caption, match, IsAnsiLeadByte) ||
                ContainsText(box.text, match, IsAnsiLeadByte)) {
                used_[i] = true;
                box.step = static_cast<int>(i);
                step = plan_[i];
                break;
            }
        }
        seen_.push_back(box);
        size_t index = seen_.size() - 1;
        LeaveCriticalSection(&lock_);

        int press = step.press;
        if (press == 0) {
            press = box.step >= 0 || options_.pressUnplanned ? DefaultButton(box.buttons) : RobotStep::kNoPress;
        }
        tracked.push_back(
            Tracked{window, index, box.appearedTick + step.holdMs, step.holdMs, press, std::move(grab), false});
    }

    for (Tracked& t : tracked) {
        if (!t.done && static_cast<LONG>(GetTickCount() - t.dueTick) >= 0) Finish(t);
    }
}

void UserRobot::Finish(Tracked& tracked)
{
    tracked.done = true;
    EnterCriticalSection(&lock_);
    std::string caption = seen_[tracked.index].caption;
    LeaveCriticalSection(&lock_);

    // A box left up for a while is pictured as it is now, at the end of its time on the screen.
    Picture picture;
    if (tracked.holdMs == 0 || !IsWindow(tracked.window)) {
        picture = std::move(tracked.grab);
    } else if (!CapturePaintedWindow(tracked.window, &picture)) {
        picture = std::move(tracked.grab);
    }
    std::string path;
    if (!options_.pictureFolder.empty() && picture.width > 0) {
        path = options_.pictureFolder + "\\" +
               PictureFileName(stem_, NextPictureNumber(stem_), caption, options_.png);
        if (!WriteFileBytes(path, options_.png ? EncodePng(picture) : EncodeBmp(picture))) path.clear();
    }

    // The record is complete before the press, so a test that sees its box end finds it so.
    EnterCriticalSection(&lock_);
    SeenBox& box = seen_[tracked.index];
    box.picture = path;
    box.pressed = tracked.press == RobotStep::kNoPress ? 0 : tracked.press;
    box.handled = true;
    LeaveCriticalSection(&lock_);
    WakeAllConditionVariable(&changed_);

    if (tracked.press != RobotStep::kNoPress) {
        PostMessageA(tracked.window, WM_COMMAND, MAKEWPARAM(tracked.press, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(tracked.window, tracked.press)));
    }
}
