#include "common/ui/round_button.h"

#include <array>
#include <vector>

#include "common/win/gdi_objects.h"

namespace {

constexpr COLORREF kOutline = RGB(0, 60, 116);
constexpr COLORREF kHoverFrame = RGB(251, 202, 106);
constexpr COLORREF kFaceFill = RGB(255, 255, 255);
constexpr std::array<COLORREF, 3> kShadow = {RGB(189, 223, 244), RGB(209, 233, 247), RGB(229, 243, 250)};
constexpr int kGradientSteps = 64;
// Buttons wider than this get a third shadow line.
constexpr int kWideButton = 60;

RECT Shrunk(const RECT& rect, int left, int top, int right, int bottom)
{
    return RECT{rect.left + left, rect.top + top, rect.right - right, rect.bottom - bottom};
}

}  // namespace

RoundButton::RoundButton() = default;

RoundButton::~RoundButton() = default;

void RoundButton::PreSubclass(HWND control)
{
    // Owner-drawn before the procedure changes: from the first paint on, the dialog asks
    // DrawItem. The low byte keeps the button's other style bits.
    LONG style = GetWindowLongA(control, GWL_STYLE);
    SendMessageA(control, BM_SETSTYLE, static_cast<WPARAM>((style & 0xFF) | BS_OWNERDRAW), TRUE);
}

LRESULT RoundButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE:
        if (!hover_) {
            hover_ = true;
            InvalidateRect(hwnd(), nullptr, TRUE);
            // One leave notice per entry: hover goes false again only through it (or a press).
            TRACKMOUSEEVENT track = {};
            track.cbSize = sizeof track;
            track.dwFlags = TME_LEAVE;
            track.hwndTrack = hwnd();
            track.dwHoverTime = HOVER_DEFAULT;
            TrackMouseEvent(&track);
        }
        return Default(message, wParam, lParam);
    case WM_MOUSELEAVE:
        hover_ = false;
        InvalidateRect(hwnd(), nullptr, TRUE);
        return 0;
    default:
        return Default(message, wParam, lParam);
    }
}

bool RoundButton::DrawItem(const DRAWITEMSTRUCT& item)
{
    HDC dc = item.hDC;
    RECT rect = item.rcItem;
    SetBkMode(dc, TRANSPARENT);
    HWND window = item.hwndItem != nullptr ? item.hwndItem : hwnd();
    std::string caption;
    int length = window != nullptr ? GetWindowTextLengthA(window) : 0;
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        int copied = GetWindowTextA(window, buffer.data(), length + 1);
        caption.assign(buffer.data(), copied > 0 ? static_cast<size_t>(copied) : 0);
    }

    bool pressed = (item.itemState & ODS_SELECTED) != 0;
    if (pressed) hover_ = false;
    DrawFrame(rect, dc, false, pressed);
    if (hover_) DrawFrame(rect, dc, true, false);
    // Focus and default states are not drawn: the look is the same for every button.
    DrawCaption(dc, caption, rect, (item.itemState & ODS_DISABLED) != 0);
    return true;
}

void RoundButton::DrawFrame(const RECT& rect, HDC dc, bool hoverFrame, bool pressed)
{
    UniqueGdiObject whiteBrush(CreateSolidBrush(kFaceFill));
    UniqueGdiObject outlinePen(CreatePen(PS_SOLID, 1, kOutline));
    if (!whiteBrush || !outlinePen) return;
    SelectGuard brush(dc, whiteBrush.get());
    SelectGuard pen(dc, outlinePen.get());
    RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, 5, 5);

    DrawFace(dc, Shrunk(rect, 2, 2, 2, 2));

    if (hoverFrame || pressed) {
        UniqueGdiObject framePen(hoverFrame ? CreatePen(PS_SOLID, 2, kHoverFrame) : CreatePen(PS_SOLID, 1, kOutline));
        if (!framePen) return;
        SelectGuard frame(dc, framePen.get());
        // The white brush is still selected: the frame's inside becomes plain white.
        if (hoverFrame) {
            RECT inner = Shrunk(rect, 2, 2, 1, 1);
            RoundRect(dc, inner.left, inner.top, inner.right, inner.bottom, 1, 1);
        } else {
            RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, 5, 5);
        }
        return;
    }

    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    if (width < 5 || height < 5) return;
    int lines = width > kWideButton ? 3 : 2;
    for (int i = 0; i < lines; ++i) {
        UniqueGdiObject shadowPen(CreatePen(PS_SOLID, 1, kShadow[i]));
        if (!shadowPen) continue;
        SelectGuard shadow(dc, shadowPen.get());
        MoveToEx(dc, rect.left + 2, rect.bottom - i - 2, nullptr);
        LineTo(dc, rect.right - 2, rect.bottom - i - 2);
        MoveToEx(dc, rect.right - i - 2, rect.top + i + 2, nullptr);
        LineTo(dc, rect.right - i - 2, rect.bottom - i - 2);
    }
}

void RoundButton::DrawFace(HDC dc, const RECT& face)
{
    int height = face.bottom - face.top;
    // A face without width would turn the strips inside out and fill beside the button.
    if (height <= 0 || face.right <= face.left) return;
    std::array<UniqueGdiObject, kGradientSteps> brushes;
    for (int k = 0; k < kGradientSteps; ++k) {
        brushes[k].reset(CreateSolidBrush(RGB(255 - k / 4, 255 - k / 4, 255 - k / 5)));
    }
    // h + 1 rows: the last one lies just below the face, where the shadow lines cover it.
    for (int k = 0; k <= height; ++k) {
        const UniqueGdiObject& brush = brushes[(kGradientSteps - 1) * k / height];
        if (!brush) continue;
        RECT strip = {face.left, face.top + k, face.right, face.top + k + 1};
        FillRect(dc, &strip, static_cast<HBRUSH>(brush.get()));
    }
}

void RoundButton::DrawCaption(HDC dc, const std::string& text, const RECT& rect, bool disabled)
{
    LOGFONTA font = {};
    // A positive height: a 12-pixel character cell, face and weight left to the font mapper.
    font.lfHeight = 12;
    font.lfCharSet = DEFAULT_CHARSET;
    UniqueGdiObject handle(CreateFontIndirectA(&font));
    if (!handle) return;
    SelectGuard select(dc, handle.get());
    SIZE size = {};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    int x = (rect.left + rect.right) / 2 - size.cx / 2;
    int y = (rect.top + rect.bottom) / 2 - size.cy / 2;
    DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(text.c_str()), static_cast<WPARAM>(text.size()), x, y,
               size.cx, size.cy, DST_PREFIXTEXT | (disabled ? DSS_DISABLED : DSS_NORMAL));
}
