#pragma once
// The dialog layer of the programs: a modal dialog made from a template of the program's
// resources and run by the system's own modal loop (DialogBoxParamA). The dialog's window finds
// its object through DWLP_USER, stored when the window is initialised, and the object's virtual
// hooks take the dialog's data exchange, initialisation, commands and other messages.
//
// A dialog that starts a worker becomes busy: from then on Enter, Escape and the Close command no
// longer end it, because ending the dialog would end the program in the middle of the work. The
// worker ends the dialog by posting WM_QUIT to its window; the modal loop stops on it and leaves
// the quit message posted for the caller.

#include <windows.h>

#include "common/win/gdi_objects.h"
#include "common/win/unique_resource.h"

// Sets the colour scheme of the program's dialogs: `background` fills dialogs, static controls
// and the corners around buttons, `text` is the text colour of static controls. Called once at
// start-up on the user-interface thread, before any dialog exists; the brush it makes stays
// until the process ends. Without it the dialogs keep the system's colours.
void SetDialogColours(COLORREF background, COLORREF text);

// The brush of the colour scheme; null while none is set.
HBRUSH DialogBackgroundBrush();

class ModalDialog {
public:
    // What DoModal answers when a posted WM_QUIT, not End, ended the modal loop.
    static constexpr INT_PTR kEndedByQuit = 0;
    // What DoModal answers when the dialog could not be made (a template or a control class is
    // missing).
    static constexpr INT_PTR kNotCreated = -1;

    // A dialog from the template `templateId` of `instance` (null: the program's own module).
    // Nothing is created until DoModal.
    explicit ModalDialog(int templateId, HINSTANCE instance = nullptr);
    virtual ~ModalDialog();
    ModalDialog(const ModalDialog&) = delete;
    ModalDialog& operator=(const ModalDialog&) = delete;

    // Creates the dialog, owned by `owner` (null: a top-level window of its own), and runs its
    // modal loop until End or a posted WM_QUIT ends it. A dialog that its initialisation does not
    // move appears in the middle of its owner, or of the screen's work area. Answers End's result, kEndedByQuit or
    // kNotCreated. When a worker was started, returns only after the worker has ended, so that
    // what the worker reads (the caller's objects) outlives it.
    INT_PTR DoModal(HWND owner = nullptr);

    // The dialog's window while it exists; null before DoModal and after it.
    HWND hwnd() const { return window_; }
    // Whether a worker runs for the dialog (see StartWorker).
    bool busy() const { return busy_; }

protected:
    // Attaches the control objects to the template's controls. Called by OnInitDialog of this
    // class; the default attaches nothing.
    virtual void DoDataExchange() {}
    // The dialog's initialisation, on WM_INITDIALOG. This class's version runs DoDataExchange;
    // derived dialogs call it first. Answers true to leave the keyboard focus to the system.
    virtual bool OnInitDialog();
    // The OK button or Enter: ends the dialog with IDOK. Not called while busy.
    virtual void OnOK();
    // The Cancel button, Escape or the Close command: ends the dialog with IDCANCEL. Not called
    // while busy.
    virtual void OnCancel();
    // Every WM_COMMAND other than IDOK and IDCANCEL. True when handled.
    virtual bool OnCommand(int id, int notification, HWND control);
    // Every other message, before the layer's own handling (colours, reflected owner drawing).
    // True when handled, with `result` the message's answer.
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // Ends the modal loop with `result` once the current message is handled.
    void End(INT_PTR result);

    // Starts `routine` with `parameter` on a thread of its own, at normal priority, and makes the
    // dialog busy: from then on only the worker's WM_QUIT ends it. False, and not busy, when the
    // thread cannot be created or a worker was started already (a dialog has one worker at most).
    bool StartWorker(LPTHREAD_START_ROUTINE routine, void* parameter);

private:
    static INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    int templateId_;
    HINSTANCE instance_;
    HWND window_ = nullptr;
    bool busy_ = false;
    bool ended_ = false;
    INT_PTR result_ = kEndedByQuit;
    UniqueHandle worker_;
};
