#pragma once
// The base of the custom controls: it attaches to a control that a dialog template made, by
// replacing the control's window procedure, and lets a derived class handle the messages it
// paints itself with while everything else goes to the control's own procedure. The control
// object belongs to its dialog object and detaches when it goes (or when the window is destroyed).

#include <windows.h>

class SubclassedControl {
public:
    SubclassedControl() = default;
    virtual ~SubclassedControl();
    SubclassedControl(const SubclassedControl&) = delete;
    SubclassedControl& operator=(const SubclassedControl&) = delete;

    // Attaches to the control `controlId` of `dialog`; false when there is no such control or it
    // is attached already. PreSubclass runs first.
    bool Attach(HWND dialog, int controlId);
    // Attaches to a control window directly.
    bool AttachWindow(HWND control);
    // Gives the control its own procedure back; the window stays.
    void Detach();

    HWND hwnd() const { return window_; }

    // The attached object of a control window, or null: the dialog reflects WM_DRAWITEM to it.
    static SubclassedControl* FromWindow(HWND control);

    // Owner-drawn controls paint here when the dialog reflects WM_DRAWITEM; false: not handled.
    virtual bool DrawItem(const DRAWITEMSTRUCT& item);

protected:
    // Runs before the window procedure is replaced (a button becomes owner-drawn here).
    virtual void PreSubclass(HWND /*control*/) {}
    // The messages of the control; the default passes them on to Default.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The control's own handling of a message.
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
    WNDPROC original_ = nullptr;
};
