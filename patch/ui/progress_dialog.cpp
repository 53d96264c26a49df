#include "patch/ui/progress_dialog.h"

#include "common/win/gdi_objects.h"
#include "patch/run_context.h"
#include "patch/steps/patch_job.h"
#include "patch/ui/resource_ids.h"
#include "patch/worker_threads.h"

namespace {

// The language keys of the dialog's texts.
constexpr int kTitleText = 402;
constexpr int kStatusText = 314;

}  // namespace

ProgressDialog::ProgressDialog(PatchWork& work) : ModalDialog(IDD_PROGRESS), work_(work) {}

ProgressDialog::~ProgressDialog() = default;

void ProgressDialog::DoDataExchange()
{
    bar_.Attach(hwnd(), IDC_PROGRESS);
}

bool ProgressDialog::OnInitDialog()
{
    ModalDialog::OnInitDialog();
    SetWindowTextA(hwnd(), work_.context.Text(kTitleText).c_str());
    label_.Attach(hwnd(), IDC_STATUS_TEXT);
    label_.SetText(work_.context.Text(kStatusText));
    bar_.SetRange(0, 100);
    bar_.SetPos(0);
    work_.dialog = hwnd();
    // Without its worker the dialog would wait for a quit message that never comes.
    if (!StartWorker(AutoPatchThread, &work_)) End(IDABORT);
    return true;
}

bool ProgressDialog::OnMessage(UINT message, WPARAM wParam, LPARAM /*lParam*/, LRESULT& result)
{
    switch (message) {
    case kProgressMessage:
        bar_.SetPos(static_cast<int>(wParam));
        result = 0;
        return true;
    case WM_PAINT: {
        // The dialog draws nothing of its own; its background is the scheme's brush.
        PaintDc paint(hwnd());
        if (paint.get() != nullptr) SetBkMode(paint.get(), TRANSPARENT);
        result = 0;
        return true;
    }
    default:
        return false;
    }
}
