#pragma once
// UnfurlDlg: the launcher's one window (template 102), a status line over a percentage bar,
// shown while the worker writes and unpacks the payload. Its initialisation starts ExtractThread
// at once; the bar follows the worker's progress until the worker's WM_QUIT ends the dialog.
// Nothing the user presses ends it: Enter and Escape would end the launcher in the middle of
// writing the payload.

#include <windows.h>

#include "common/ui/font_label.h"
#include "common/ui/modal_dialog.h"
#include "common/ui/percent_bar.h"

struct ExtractWork;

class UnfurlDlg : public ModalDialog {
public:
    // The texts come from DialogText.ini of the work's launch context, in its text section. The
    // initialisation starts ExtractThread with `work`, which must outlive the dialog's modal run.
    explicit UnfurlDlg(ExtractWork& work, HINSTANCE instance = nullptr);
    ~UnfurlDlg() override;

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    ExtractWork& work_;
    HICON icon_;
    PercentBar bar_;
    FontLabel label_;
};
