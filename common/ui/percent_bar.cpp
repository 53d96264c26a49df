#include "common/ui/percent_bar.h"

#include "common/ui/buffered_dc.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "common/win/ansi.h"

namespace {

// trunc toward zero into an int. A value outside the int range (a position far beyond the
// range, or an empty range that divides by zero) ends at the nearest representable width
// instead of an undefined conversion.
int TruncToInt(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(std::trunc(value));
}

// The value rounded to a double. The i686 FPU computes in 80 bits and keeps the extra bits
// until a value leaves its registers; the widths and the percentage must be those of double
// arithmetic, where 42 % of 300 pixels is 126 and 0.42 gives 42 (in 80 bits: 125 and 41).
double Rounded(double value)
{
    volatile double stored = value;
    return stored;
}

double Fraction(int position, int lower, int upper)
{
    // In double throughout: the differences of two ints may not fit in an int.
    return Rounded((static_cast<double>(position) - lower) / (static_cast<double>(upper) - lower));
}

// Draws `text` centred in `client`, clipped to `clip`; the context's clipping is as before after.
void DrawClippedText(HDC dc, const std::string& text, RECT client, const RECT& clip, COLORREF colour)
{
    int saved = SaveDC(dc);
    if (saved == 0) return;
    if (IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom) != ERROR) {
        SetTextColor(dc, colour);
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &client,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    RestoreDC(dc, saved);
}

}  // namespace

PercentBar::PercentBar()
    : barColour_(GetSysColor(COLOR_HIGHLIGHT)),
      backColour_(GetSysColor(COLOR_WINDOW)),
      textOnBackColour_(GetSysColor(COLOR_HIGHLIGHT)),
      textOnBarColour_(GetSysColor(COLOR_WINDOW))
{
}

PercentBar::~PercentBar() = default;

void PercentBar::SetRange(int lower, int upper)
{
    lower_ = lower;
    upper_ = upper;
}

int PercentBar::SetPos(int position)
{
    HWND window = hwnd();
    if (window == nullptr || !IsWindow(window)) return -1;
    int previous = position_;
    position_ = position;

    RECT client = {};
    GetClientRect(window, &client);
    int width = TruncToInt(Rounded(Fraction(position_, lower_, upper_) * (client.right - client.left)));
    // Only a move of the fill's edge repaints: a dialog fed many small steps does not redraw
    // for each of them.
    if (width != barWidth_) {
        barWidth_ = width;
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    return previous;
}

LRESULT PercentBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        // The paint covers every pixel through the off-screen surface; erasing first would flicker.
        return 1;
    case WM_SIZE: {
        LRESULT result = Default(message, wParam, lParam);
        barWidth_ = -1;
        return result;
    }
    case WM_SETTEXT: {
        LRESULT result = Default(message, wParam, lParam);
        const char* newText = reinterpret_cast<const char*>(lParam);
        if (newText == nullptr) {
            if (!text_.empty()) {
                text_.clear();
                InvalidateRect(hwnd(), nullptr, TRUE);
            }
        } else if (text_ != newText) {
            text_ = newText;
            InvalidateRect(hwnd(), nullptr, TRUE);
        }
        return result;
    }
    case WM_GETTEXT: {
        // The bar's own text, not the window text the common control keeps.
        char* buffer = reinterpret_cast<char*>(lParam);
        if (buffer == nullptr || wParam == 0) return 0;
        size_t limit = text_.size() < wParam - 1 ? text_.size() : wParam - 1;
        // A short buffer ends before a double-byte character it cannot hold whole, as the
        // system's own window text does on a GBK system.
        size_t count = 0;
        while (count < limit) {
            bool lead = IsAnsiLeadByte(static_cast<unsigned char>(text_[count]));
            size_t step = lead && count + 1 < text_.size() ? 2 : 1;
            if (count + step > limit) break;
            count += step;
        }
        std::memcpy(buffer, text_.data(), count);
        buffer[count] = '\0';
        return static_cast<LRESULT>(count);
    }
    default:
        return Default(message, wParam, lParam);
    }
}

void PercentBar::Paint()
{
    PaintDc paint(hwnd());
    if (paint.get() == nullptr || lower_ >= upper_) return;
    double fraction = Fraction(position_, lower_, upper_);

    BufferedDC buffer(paint.get());
    HDC dc = buffer.get();
    RECT client = {};
    GetClientRect(hwnd(), &client);
    // The edge stays inside the control: a position outside the range fills all or nothing, and
    // no rectangle is ever turned inside out.
    int doneWidth = TruncToInt(Rounded((client.right - client.left) * fraction));
    long long edge = static_cast<long long>(client.left) + doneWidth;
    if (edge < client.left) edge = client.left;
    if (edge > client.right) edge = client.right;
    RECT done = client;
    done.right = static_cast<LONG>(edge);
    RECT rest = client;
    rest.left = done.right;

    UniqueGdiObject barBrush(CreateSolidBrush(barColour_));
    UniqueGdiObject backBrush(CreateSolidBrush(backColour_));
    if (barBrush) FillRect(dc, &done, static_cast<HBRUSH>(barBrush.get()));
    if (backBrush) FillRect(dc, &rest, static_cast<HBRUSH>(backBrush.get()));

    if (showText_) {
        std::string shown = text_;
        if (shown.empty()) {
            char percent[16];
            std::snprintf(percent, sizeof percent, "%d%%", TruncToInt(Rounded(fraction * 100.0)));
            shown = percent;
        }
        SetBkMode(dc, TRANSPARENT);
        // No font is selected: the text is in the surface's default font.
        DrawClippedText(dc, shown, client, done, textOnBarColour_);
        DrawClippedText(dc, shown, client, rest, textOnBackColour_);
    }
}
