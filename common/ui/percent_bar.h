#pragma once
// PercentBar: a progress bar that paints itself, flicker-free, through an off-screen surface: a
// done part in the bar colour, the rest in the back colour, and the percentage (or a text of its
// own) across the middle, in the window colour over the done part and in the highlight colour
// over the rest. It attaches to a progress control of a template; owners drive it with SetRange
// and SetPos only, never with the common control's messages.

#include <windows.h>

#include <string>

#include "common/ui/subclassed_control.h"
#include "common/win/gdi_objects.h"

class PercentBar : public SubclassedControl {
public:
    // Reads the four colours from the system colour table once.
    PercentBar();
    ~PercentBar() override;

    // Stores the range; no redraw.
    void SetRange(int lower, int upper);
    // Answers the previous position (-1, changing nothing, when the window does not exist).
    // Repaints at once only when the done part's width changes by at least one pixel.
    int SetPos(int position);

    int position() const { return position_; }
    const std::string& text() const { return text_; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint();

    int position_ = 0;
    int upper_ = 100;
    int lower_ = 0;
    std::string text_;
    bool showText_ = true;
    int barWidth_ = -1;
    COLORREF barColour_;
    COLORREF backColour_;
    COLORREF textOnBackColour_;
    COLORREF textOnBarColour_;
};
