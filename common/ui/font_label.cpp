#include "common/ui/font_label.h"

#include "common/win/gdi_objects.h"

FontLabel::FontLabel() = default;

FontLabel::~FontLabel() = default;

void FontLabel::SetText(const std::string& text)
{
    text_ = text;
    if (hwnd() != nullptr) StoreWindowText(hwnd());
}

int FontLabel::FontHeight(int pointSize, int pixelsPerInch)
{
    return -MulDiv(pointSize, pixelsPerInch, 72);
}

void FontLabel::PreSubclass(HWND control)
{
    if (!text_.empty()) StoreWindowText(control);
}

void FontLabel::StoreWindowText(HWND control) const
{
    // Past the static control's own procedure: it would paint the text at once in its own font,
    // and the label paints only in its own.
    DefWindowProcA(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text_.c_str()));
}

LRESULT FontLabel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        Paint();
        return 0;
    }
    return Default(message, wParam, lParam);
}

void FontLabel::Paint()
{
    PaintDc paint(hwnd());
    HDC dc = paint.get();
    if (dc == nullptr) return;
    RECT client = {};
    GetClientRect(hwnd(), &client);
    // Nothing is filled: the dialog's colour shows through around the letters.
    SetBkMode(dc, TRANSPARENT);

    LOGFONTA font = {};
    font.lfHeight = FontHeight(pointSize_, GetDeviceCaps(dc, LOGPIXELSY));
    font.lfWeight = weight_;
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(font.lfFaceName, faceName_.c_str(), LF_FACESIZE);
    UniqueGdiObject handle(CreateFontIndirectA(&font));
    if (!handle) return;
    SelectGuard select(dc, handle.get());
    SetTextColor(dc, textColour_);
    DrawTextA(dc, text_.c_str(), static_cast<int>(text_.size()), &client, DT_WORDBREAK | DT_LEFT | DT_TOP);
}
