#pragma once
// RoundButton: an owner-drawn push button with a rounded dark-blue outline, a white-to-grey
// gradient face with a light-blue inner shadow, an amber frame while the mouse is over it and a
// flat white face while it is pressed. The dialog reflects WM_DRAWITEM to DrawItem.

#include <string>

#include "common/ui/subclassed_control.h"

class RoundButton : public SubclassedControl {
public:
    RoundButton();
    ~RoundButton() override;

    bool DrawItem(const DRAWITEMSTRUCT& item) override;

    // The steps of a paint, in the order DrawItem takes them.
    void DrawFrame(const RECT& rect, HDC dc, bool hoverFrame, bool pressed);
    void DrawFace(HDC dc, const RECT& face);
    void DrawCaption(HDC dc, const std::string& text, const RECT& rect, bool disabled);

    bool hover() const { return hover_; }

protected:
    // Makes the button owner-drawn before it is attached.
    void PreSubclass(HWND control) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool hover_ = false;
};
