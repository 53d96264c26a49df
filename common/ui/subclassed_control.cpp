#include "common/ui/subclassed_control.h"

namespace {

// The control object of a window, and the procedure it replaced. The replaced procedure has a
// property of its own because a window can outlive its object's attachment while another
// subclass still calls through ours: that caller must still reach the control's own procedure.
constexpr char kObjectProperty[] = "TavoUi.Control";
constexpr char kOriginalProperty[] = "TavoUi.Original";

WNDPROC StoredOriginal(HWND window)
{
    return reinterpret_cast<WNDPROC>(GetPropA(window, kOriginalProperty));
}

}  // namespace

SubclassedControl::~SubclassedControl()
{
    Detach();
}

bool SubclassedControl::Attach(HWND dialog, int controlId)
{
    HWND control = dialog != nullptr ? GetDlgItem(dialog, controlId) : nullptr;
    return control != nullptr && AttachWindow(control);
}

bool SubclassedControl::AttachWindow(HWND control)
{
    if (window_ != nullptr || control == nullptr || !IsWindow(control)) return false;
    // One object per window: a second one would take the messages of the first.
    if (GetPropA(control, kObjectProperty) != nullptr || StoredOriginal(control) != nullptr) return false;

    PreSubclass(control);

    // The object is findable before the new procedure can receive its first message.
    if (!SetPropA(control, kObjectProperty, this)) return false;
    window_ = control;
    WNDPROC previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(control, GWLP_WNDPROC));
    if (previous == nullptr || !SetPropA(control, kOriginalProperty, reinterpret_cast<HANDLE>(previous))) {
        RemovePropA(control, kObjectProperty);
        window_ = nullptr;
        return false;
    }
    original_ = previous;
    SetLastError(ERROR_SUCCESS);
    LONG_PTR replaced = SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Procedure));
    if (replaced == 0 && GetLastError() != ERROR_SUCCESS) {
        RemovePropA(control, kOriginalProperty);
        RemovePropA(control, kObjectProperty);
        window_ = nullptr;
        original_ = nullptr;
        return false;
    }
    return true;
}

void SubclassedControl::Detach()
{
    if (window_ == nullptr) return;
    HWND window = window_;
    RemovePropA(window, kObjectProperty);
    if (IsWindow(window)) {
        WNDPROC current = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
        if (current == &Procedure) {
            SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
            RemovePropA(window, kOriginalProperty);
        }
        // Otherwise a later subclass still calls through Procedure: the stored original stays so
        // that those calls reach the control, and goes with the window.
    }
    window_ = nullptr;
    original_ = nullptr;
}

SubclassedControl* SubclassedControl::FromWindow(HWND control)
{
    if (control == nullptr) return nullptr;
    return static_cast<SubclassedControl*>(GetPropA(control, kObjectProperty));
}

bool SubclassedControl::DrawItem(const DRAWITEMSTRUCT& /*item*/)
{
    return false;
}

LRESULT SubclassedControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return Default(message, wParam, lParam);
}

LRESULT SubclassedControl::Default(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (original_ == nullptr) return DefWindowProcA(window_, message, wParam, lParam);
    return CallWindowProcA(original_, window_, message, wParam, lParam);
}

LRESULT CALLBACK SubclassedControl::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    SubclassedControl* control = FromWindow(window);
    if (control == nullptr || control->window_ != window) {
        WNDPROC original = StoredOriginal(window);
        if (message == WM_NCDESTROY) RemovePropA(window, kOriginalProperty);
        if (original == nullptr) return DefWindowProcA(window, message, wParam, lParam);
        return CallWindowProcA(original, window, message, wParam, lParam);
    }
    if (message == WM_NCDESTROY) {
        // The last message of the window: the object lets go first, so that it never holds a
        // handle that the system may give to another window.
        WNDPROC original = control->original_;
        control->Detach();
        RemovePropA(window, kOriginalProperty);
        return CallWindowProcA(original, window, message, wParam, lParam);
    }
    return control->WindowProc(message, wParam, lParam);
}
