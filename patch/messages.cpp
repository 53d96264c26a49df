/*
 * Puts texts into message boxes: both forms of ShowMessage end in ShowBox, the shorter one
 * fetching its text by code first, while ShowSystemError takes its text from Windows.
 */
#include "patch/messages.h"

#include <windows.h>

#include "common/win/unique_resource.h"
#include "patch/run_context.h"

void ShowBox(const std::string& text, const std::string& caption, unsigned style)
{
    MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK | style);
}

void ShowMessage(const RunContext& context, const std::string& text, int code)
{
    UINT icon = 0;
    if (code == 401 || code == 307) {
        icon = MB_ICONINFORMATION;
    } else if (code >= 101 && code <= 200) {
        icon = MB_ICONWARNING;
    } else if (code >= 201 && code <= 300) {
        icon = MB_ICONERROR;
    } else {
        return;
    }
    ShowBox(text, context.Caption(), icon | MB_SETFOREGROUND);
}

void ShowMessage(const RunContext& context, int code)
{
    ShowMessage(context, context.Text(code), code);
}

void ShowSystemError()
{
    // Read first, since a later system call may overwrite it. For the same reason a caller should
    // make no other call between the failure and this one.
    const DWORD error = GetLastError();
    char* text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&text), 0,
                   nullptr);
    // FormatMessageA allocated this buffer, so it is released once the box has closed. If no text
    // was found the pointer is null and the box is empty.
    UniqueLocalMemory owner(text);
    ShowBox(text != nullptr ? text : "", "Error", MB_ICONINFORMATION);
}
