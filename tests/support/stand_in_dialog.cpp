/*
 * Gives a test a window with OK and Cancel buttons, a message loop it runs itself, and a pause
 * hook that notes lengths instead of sleeping. RunUntilQuit and Drain both hand messages to Take,
 * which notes progress before dispatching. The recorder's list is shared, and each new recorder
 * clears it.
 */
#include "tests/support/stand_in_dialog.h"

#include "patch/steps/patch_job.h"

StandInDialog::StandInDialog(const char* caption)
{
    window_ = CreateWindowExA(0, "STATIC", caption, WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
    for (int id : {IDOK, IDCANCEL}) {
        // IDOK is 1 and IDCANCEL is 2, so the buttons start at x = 10 and x = 110.
        CreateWindowExA(0, "BUTTON", id == IDOK ? "OK" : "Cancel", WS_CHILD | WS_VISIBLE, 10 + 100 * (id - 1), 100, 80,
                        24, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr),
                        nullptr);
    }
}

StandInDialog::~StandInDialog()
{
    DestroyWindow(window_);
}

void StandInDialog::Take(const MSG& msg)
{
    if (msg.message == kProgressMessage) progress.push_back(static_cast<int>(msg.wParam));
    DispatchMessageA(&msg);
}

bool StandInDialog::RunUntilQuit(DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps to 0.
    while (GetTickCount() - start < timeoutMs) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return true;
            Take(msg);
        }
        // Waits 20 ms at most, so the time-out is checked even when no message comes.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return false;
}

void StandInDialog::Drain()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // A WM_QUIT is dropped here, so it cannot end a later RunUntilQuit.
        if (msg.message != WM_QUIT) Take(msg);
    }
}

namespace {

// The hook is a plain function; the one recorder alive at a time keeps its list here.
std::vector<DWORD> recordedPauses;
PauseHook hookBeforeRecording = nullptr;

void RecordPause(DWORD ms)
{
    recordedPauses.push_back(ms);
}

}  // namespace

RecordedPauses::RecordedPauses()
{
    recordedPauses.clear();
    hookBeforeRecording = SetPauseHook(RecordPause);
}

RecordedPauses::~RecordedPauses()
{
    SetPauseHook(hookBeforeRecording);
}

const std::vector<DWORD>& RecordedPauses::lengths() const
{
    return recordedPauses;
}
