#include "launcher/unfurl_dlg.h"

#include "common/ini/ini_file.h"
#include "common/win/ansi.h"
#include "common/win/gdi_objects.h"
#include "launcher/extract_thread.h"
#include "launcher/launch_context.h"
#include "launcher/resource_ids.h"

UnfurlDlg::UnfurlDlg(ExtractWork& work, HINSTANCE instance)
    : ModalDialog(IDD_UNFURL, instance), work_(work),
      // A shared icon of the module: the system frees it with the module, never by hand.
      icon_(LoadIconA(instance != nullptr ? instance : GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_UNFURL_ICON)))
{
}

UnfurlDlg::~UnfurlDlg() = default;

void UnfurlDlg::DoDataExchange()
{
    bar_.Attach(hwnd(), IDC_UNFURL_PROGRESS);
}

bool UnfurlDlg::OnInitDialog()
{
    ModalDialog::OnInitDialog();
    SendMessageA(hwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageA(hwnd(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));

    const LaunchContext& context = work_.launchContext;
    IniFile texts(context.dialogTextPath, IsAnsiLeadByte);
    const std::string caption = texts.GetFileString(context.textSection, "szCaption", "");
    const std::string title = texts.GetFileString(context.textSection, "szTitle", "");
    SetWindowTextA(hwnd(), title.c_str());
    label_.SetText(caption);
    label_.Attach(hwnd(), IDC_UNFURL_CAPTION);
    bar_.SetRange(0, 100);
    bar_.SetPos(0);

    work_.dialog = hwnd();
    // Without its worker the dialog would wait for a quit message that never comes.
    if (!StartWorker(ExtractThread, &work_)) End(IDABORT);
    return true;
}

bool UnfurlDlg::OnMessage(UINT message, WPARAM wParam, LPARAM /*lParam*/, LRESULT& result)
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
    case WM_QUERYDRAGICON:
        result = reinterpret_cast<LRESULT>(icon_);
        return true;
    default:
        return false;
    }
}
