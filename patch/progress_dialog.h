#pragma once
// ProgressDialog: the dialog of an unattended run (template 158): a status line and the
// percentage bar. Its initialisation starts AutoPatchThread at once; the bar follows the worker's
// progress until the worker's WM_QUIT ends the dialog. Nothing the user presses ends it.

#include <windows.h>

#include "common/ui/font_label.h"
#include "common/ui/modal_dialog.h"
#include "common/ui/percent_bar.h"

// The progress dialog's window while its worker runs; the worker gets this variable's address.
extern HWND progressDialogWindow;

class ProgressDialog : public ModalDialog {
public:
    // The texts come from runContext.language.
    ProgressDialog();
    ~ProgressDialog() override;

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    PercentBar bar_;
    FontLabel label_;
};
