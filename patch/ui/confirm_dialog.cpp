/*
 * Runs the confirmation dialog on the UI thread and hands the patching itself to a worker. OK and
 * the start message both lead to Start, which passes the window and the shared work record to
 * ConfirmPatchThread. Progress comes back as messages whose wParam becomes the bar's position.
 * Painting is separate: a minimised window gets the icon, any other the banner scaled to the
 * client area.
 */
#include "patch/ui/confirm_dialog.h"

#include <commctrl.h>

#include "common/win/gdi_objects.h"
#include "patch/run_context.h"
#include "patch/steps/patch_job.h"
#include "patch/ui/banner_geometry.h"
#include "patch/ui/resource_ids.h"
#include "patch/worker_threads.h"

namespace {

// The language keys of the dialog's texts.
constexpr int kCaptionText = 301;
constexpr int kOkText = 302;
constexpr int kCancelText = 303;
constexpr int kConfirmText = 304;

}  // namespace

ConfirmDialog::ConfirmDialog(PatchWork& work)
    : ModalDialog(IDD_CONFIRM), work_(work), icon_(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_PATCH_ICON)))
{
}

ConfirmDialog::~ConfirmDialog() = default;

void ConfirmDialog::DoDataExchange()
{
    progress_ = GetDlgItem(hwnd(), IDC_PROGRESS);
    ok_.Attach(hwnd(), IDOK);
    cancel_.Attach(hwnd(), IDCANCEL);
}

bool ConfirmDialog::OnInitDialog()
{
    ModalDialog::OnInitDialog();
    SendMessageA(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageA(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
    SetWindowTextA(hwnd(), work_.context.Text(kCaptionText).c_str());
    label_.Attach(hwnd(), IDC_CONFIRM_TEXT);
    label_.SetText(work_.context.Text(kConfirmText));
    SetDlgItemTextA(hwnd(), IDOK, work_.context.Text(kOkText).c_str());
    SetDlgItemTextA(hwnd(), IDCANCEL, work_.context.Text(kCancelText).c_str());
    // Added to the style bits already there, so the rest are kept; being minimisable is why Paint
    // has an iconic branch.
    SetWindowLongPtrA(hwnd(), GWL_STYLE, GetWindowLongPtrA(hwnd(), GWL_STYLE) | WS_MINIMIZEBOX);
    return true;
}

// Does not pass the click on to the base class, so the dialog stays up to show the worker's
// progress.
void ConfirmDialog::OnOK()
{
    Start();
}

void ConfirmDialog::Start()
{
    if (busy()) return;
    // Set before the thread starts, because the worker looks up the buttons through this handle
    // straight away.
    work_.dialog = hwnd();
    // When no worker starts, the bar is left as it was and the dialog stays open.
    if (!StartWorker(ConfirmPatchThread, &work_)) return;
    SendMessageA(progress_, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    SendMessageA(progress_, PBM_SETPOS, 0, 0);
}

bool ConfirmDialog::OnMessage(UINT message, WPARAM wParam, LPARAM /*lParam*/, LRESULT& result)
{
    switch (message) {
    case kStartMessage:
        Start();
        result = 0;
        return true;
    case kProgressMessage:
        SendMessageA(progress_, PBM_SETPOS, wParam, 0);
        result = 0;
        return true;
    case WM_PAINT:
        Paint();
        result = 0;
        return true;
    case WM_QUERYDRAGICON:
        result = reinterpret_cast<LRESULT>(icon_);
        return true;
    default:
        // False marks the message as not handled here; `result` is then left unset.
        return false;
    }
}

void ConfirmDialog::Paint()
{
    // Comes before every early return: Windows repeats WM_PAINT until the update region is
    // validated.
    PaintDc paint(hwnd());
    HDC dc = paint.get();
    if (dc == nullptr) return;
    RECT client = {};
    GetClientRect(hwnd(), &client);
    if (IsIconic(hwnd())) {
        // Minimised, the window shows the application icon in the middle of what is left.
        SendMessageA(hwnd(), WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        // The added 1 rounds an odd remainder up: a 35-pixel client and a 32-pixel icon give (35 -
        // 32 + 1) / 2 = 2.
        const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
        const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
        DrawIcon(dc, x, y, icon_);
        return;
    }
    PaintBanner(dc, client);
}

void ConfirmDialog::PaintBanner(HDC dc, const RECT& client)
{
    UniqueGdiObject banner(LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_PATCH_BANNER)));
    if (!banner) return;
    BITMAP size = {};
    if (GetObjectA(banner.get(), sizeof size, &size) == 0) return;
    UniqueMemoryDc memory(CreateCompatibleDC(dc));
    if (!memory) return;
    // Declared last of the three, so it is destroyed first, then the memory DC, then the bitmap;
    // GDI cannot delete a bitmap still selected into a DC.
    SelectGuard select(memory.get(), banner.get());
    if (!select.selected()) return;
    // A 648 x 283 client gives x = 648 * 15 / 432 = 22 and width 180, with y = 15 and height 234
    // unscaled.
    const BannerPlacement place = PlaceBanner(client.left, client.top, client.right, client.bottom);
    // Rows and columns that the scaling drops are left out whole: the default mode would AND them
    // into their neighbours and leave dark specks in a colour picture.
    const int previousMode = SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, place.x, place.y, place.width, place.height, memory.get(), 0, 0, size.bmWidth, size.bmHeight,
               SRCCOPY);
    // Zero means the mode change failed, so there is no earlier mode to put back.
    if (previousMode != 0) SetStretchBltMode(dc, previousMode);
}
