#include "common/ui/modal_dialog.h"

#include <commctrl.h>

#include "common/ui/subclassed_control.h"

namespace {

// The program's colour scheme. Set once before the first dialog and only read afterwards, on
// the user-interface thread.
struct DialogColours {
    UniqueGdiObject brush;
    COLORREF background = 0;
    COLORREF text = 0;
};

DialogColours& Colours()
{
    static DialogColours colours;
    return colours;
}

// Messages whose answer a dialog procedure returns itself instead of through DWLP_MSGRESULT.
bool AnswersDirectly(UINT message)
{
    switch (message) {
    case WM_INITDIALOG:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
        return true;
    default:
        return false;
    }
}

// The templates hold common controls (the progress bar): their window classes must exist
// before the first dialog is made.
void RegisterCommonControls()
{
    static bool registered = false;
    if (registered) return;
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES;
    registered = InitCommonControlsEx(&controls) != FALSE;
}

// Puts `window` in the middle of its owner, or of the screen's work area when it has none.
void CenterWindow(HWND window)
{
    RECT mine = {};
    if (!GetWindowRect(window, &mine)) return;
    RECT area = {};
    HWND owner = GetWindow(window, GW_OWNER);
    if (owner == nullptr || !IsWindowVisible(owner) || IsIconic(owner) || !GetWindowRect(owner, &area)) {
        MONITORINFO monitor = {};
        monitor.cbSize = sizeof monitor;
        if (!GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor)) return;
        area = monitor.rcWork;
    }
    const int width = mine.right - mine.left;
    const int height = mine.bottom - mine.top;
    int x = area.left + (area.right - area.left - width) / 2;
    int y = area.top + (area.bottom - area.top - height) / 2;
    // A dialog larger than the area keeps its top-left corner on it.
    if (x < area.left) x = area.left;
    if (y < area.top) y = area.top;
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void SetDialogColours(COLORREF background, COLORREF text)
{
    DialogColours& colours = Colours();
    colours.brush.reset(CreateSolidBrush(background));
    colours.background = background;
    colours.text = text;
}

HBRUSH DialogBackgroundBrush()
{
    return static_cast<HBRUSH>(Colours().brush.get());
}

ModalDialog::ModalDialog(int templateId, HINSTANCE instance)
    : templateId_(templateId), instance_(instance != nullptr ? instance : GetModuleHandleA(nullptr))
{
}

ModalDialog::~ModalDialog() = default;

INT_PTR ModalDialog::DoModal(HWND owner)
{
    RegisterCommonControls();
    ended_ = false;
    result_ = kEndedByQuit;
    const INT_PTR answer = DialogBoxParamA(instance_, MAKEINTRESOURCEA(templateId_), owner, &Procedure,
                                           reinterpret_cast<LPARAM>(this));
    // The worker's last acts after its WM_QUIT are its own clean-up; it still reads what the
    // caller owns, so the caller gets control back only when the worker is gone. Its windows are
    // gone by now, so the worker cannot be waiting for this thread.
    if (worker_) WaitForSingleObject(worker_.get(), INFINITE);
    worker_.reset();
    busy_ = false;
    window_ = nullptr;
    if (answer == -1 && !ended_) return kNotCreated;
    return ended_ ? result_ : kEndedByQuit;
}

bool ModalDialog::OnInitDialog()
{
    DoDataExchange();
    return true;
}

void ModalDialog::OnOK()
{
    End(IDOK);
}

void ModalDialog::OnCancel()
{
    End(IDCANCEL);
}

bool ModalDialog::OnCommand(int /*id*/, int /*notification*/, HWND /*control*/)
{
    return false;
}

bool ModalDialog::OnMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT& /*result*/)
{
    return false;
}

void ModalDialog::End(INT_PTR result)
{
    if (window_ == nullptr) return;
    ended_ = true;
    result_ = result;
    EndDialog(window_, result);
}

bool ModalDialog::StartWorker(LPTHREAD_START_ROUTINE routine, void* parameter)
{
    if (worker_ || window_ == nullptr) return false;
    worker_.reset(CreateThread(nullptr, 0, routine, parameter, 0, nullptr));
    busy_ = worker_.valid();
    return busy_;
}

INT_PTR CALLBACK ModalDialog::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ModalDialog* dialog = nullptr;
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<ModalDialog*>(lParam);
        SetWindowLongPtrA(window, DWLP_USER, lParam);
        dialog->window_ = window;
    } else {
        dialog = reinterpret_cast<ModalDialog*>(GetWindowLongPtrA(window, DWLP_USER));
    }
    // The messages before WM_INITDIALOG (the font, the controls' creation) get the default.
    if (dialog == nullptr) return FALSE;
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(window, DWLP_USER, 0);
        dialog->window_ = nullptr;
        return FALSE;
    }
    return dialog->Dispatch(message, wParam, lParam);
}

INT_PTR ModalDialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        // A dialog that its initialisation does not place appears in the middle of its owner or
        // of the screen, as the platform's dialog class shows every modal dialog; the templates
        // carry no position of their own.
        RECT before = {};
        GetWindowRect(window_, &before);
        const bool focusLeft = OnInitDialog();
        RECT after = {};
        if (window_ != nullptr && GetWindowRect(window_, &after) && after.left == before.left &&
            after.top == before.top) {
            CenterWindow(window_);
        }
        return focusLeft ? TRUE : FALSE;
    }

    if (message == WM_COMMAND) {
        const int id = LOWORD(wParam);
        if (id == IDOK || id == IDCANCEL) {
            // Enter sends IDOK even when the OK button is disabled, and Escape and the Close
            // command send IDCANCEL: while the worker runs none of them may end the dialog.
            if (!busy_) {
                if (id == IDOK) {
                    OnOK();
                } else {
                    OnCancel();
                }
            }
            return TRUE;
        }
        return OnCommand(id, HIWORD(wParam), reinterpret_cast<HWND>(lParam)) ? TRUE : FALSE;
    }

    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE && busy_) {
        SetWindowLongPtrA(window_, DWLP_MSGRESULT, 0);
        return TRUE;
    }

    LRESULT result = 0;
    if (OnMessage(message, wParam, lParam, result)) {
        if (AnswersDirectly(message)) return static_cast<INT_PTR>(result);
        SetWindowLongPtrA(window_, DWLP_MSGRESULT, result);
        return TRUE;
    }

    switch (message) {
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        // Buttons take the dialog's colour too: an owner-drawn button's rounded corners show the
        // brush the button erases with, and they must not show the system's button face.
        const DialogColours& colours = Colours();
        if (!colours.brush) return FALSE;
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetBkColor(dc, colours.background);
        SetTextColor(dc, colours.text);
        return reinterpret_cast<INT_PTR>(colours.brush.get());
    }
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        SubclassedControl* control = SubclassedControl::FromWindow(item.hwndItem);
        if (control == nullptr || !control->DrawItem(item)) return FALSE;
        SetWindowLongPtrA(window_, DWLP_MSGRESULT, TRUE);
        return TRUE;
    }
    default:
        return FALSE;
    }
}
