#pragma once
// ConfirmDialog: the dialog of a confirmed run (template 102). It shows the banner picture and
// the confirmation text and waits for the user: Cancel ends it with nothing changed, OK (or
// Enter, or the start message) starts ConfirmPatchThread, and from then on the plain progress
// bar follows the worker's progress until the worker's WM_QUIT ends the dialog.

#include <windows.h>

#include "common/ui/font_label.h"
#include "common/ui/modal_dialog.h"
#include "common/ui/round_button.h"

struct PatchWork;

// The start message: acts exactly as the OK button.
inline constexpr UINT kStartMessage = WM_USER + 2;

class ConfirmDialog : public ModalDialog {
public:
    // Loads the application icon (icon 128); the texts come from the run's language. OK starts
    // ConfirmPatchThread with `work`, which must outlive the dialog's modal run.
    explicit ConfirmDialog(PatchWork& work);
    ~ConfirmDialog() override;

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    // Starts the worker once; a second OK or start message while it runs does nothing.
    void Start();
    void Paint();
    void PaintBanner(HDC dc, const RECT& client);

    PatchWork& work_;
    HWND progress_ = nullptr;  // the plain progress control, driven by its own messages
    RoundButton ok_;
    RoundButton cancel_;
    FontLabel label_;
    HICON icon_ = nullptr;     // shared icon of the module: never destroyed
};
