#pragma once
// ProgressDialog: the dialog of an unattended run (template 158): a status line and the
// percentage bar. Its initialisation starts AutoPatchThread at once; the bar follows the worker's
// progress until the worker's WM_QUIT ends the dialog. Nothing the user presses ends it.

#include <windows.h>

#include "common/ui/font_label.h"
#include "common/ui/modal_dialog.h"
#include "common/ui/percent_bar.h"

struct PatchWork;

class ProgressDialog : public ModalDialog {
public:
    // The texts come from the run's language. Its initialisation starts AutoPatchThread with
    // `work`, which must outlive the dialog's modal run.
    explicit ProgressDialog(PatchWork& work);
    ~ProgressDialog() override;

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    PatchWork& work_;
    PercentBar bar_;
    FontLabel label_;
};
