#include "common/win/single_instance.h"

UniqueHandle CreateInstanceMutex(const char* name, bool& firstInstance)
{
    UniqueHandle mutex(CreateMutexA(nullptr, FALSE, name));
    firstInstance = GetLastError() != ERROR_ALREADY_EXISTS;
    return mutex;
}

bool BringFirstInstanceForward(const std::string& caption)
{
    // An empty caption would match any untitled window of another program.
    if (caption.empty()) return false;
    HWND first = FindWindowA(nullptr, caption.c_str());
    if (first == nullptr) return false;
    // Asked before the window is activated: activating it makes it its own last active pop-up.
    HWND popup = GetLastActivePopup(first);
    SetForegroundWindow(first);
    if (IsIconic(first)) ShowWindow(first, SW_RESTORE);
    if (popup != nullptr && popup != first) SetForegroundWindow(popup);
    return true;
}
