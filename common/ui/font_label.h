#pragma once
// FontLabel: a static text drawn with a font of its own (9 points, normal weight, the default
// face of the default character set), word-wrapped and transparent over the dialog's colour.

#include <string>

#include "common/ui/subclassed_control.h"

class FontLabel : public SubclassedControl {
public:
    FontLabel();
    ~FontLabel() override;

    // Stores the text; no repaint (owners set it before the dialog is shown). The window text
    // follows it, quietly, so that what reads the control's text reads what it shows.
    void SetText(const std::string& text);
    const std::string& text() const { return text_; }

    // The font height of the label for `pixelsPerInch` vertical pixels per logical inch: -12 at 96.
    static int FontHeight(int pointSize, int pixelsPerInch);

protected:
    // A text set before attaching becomes the window text too.
    void PreSubclass(HWND control) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint();
    void StoreWindowText(HWND control) const;

    COLORREF textColour_ = RGB(0, 0, 0);
    int pointSize_ = 9;
    int weight_ = FW_NORMAL;
    std::string faceName_;
    std::string text_;
};
