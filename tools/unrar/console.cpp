/*
 * Writes messages to a standard stream and turns system error codes into text. PrintLine tells a
 * console from a file or pipe by whether GetConsoleMode succeeds, and drops the line silently when
 * there is no stream or the write fails.
 */
#include "tools/unrar/console.h"

#include "common/win/unique_resource.h"

void PrintLine(const std::wstring& text, bool toError)
{
    const HANDLE out = GetStdHandle(toError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
    const std::wstring line = text + L"\r\n";
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(out, &mode)) {
        WriteConsoleW(out, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        return;
    }
    // This call only measures: the ANSI length can differ from the UTF-16 count.
    const int length = WideCharToMultiByte(CP_ACP, 0, line.data(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
    if (length <= 0) return;
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, line.data(), static_cast<int>(line.size()), &bytes[0], length, nullptr, nullptr);
    WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::wstring SystemErrorText(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // FormatMessageW allocated this buffer, so the owner takes it before the string copy, which
    // can throw.
    UniqueLocalMemory owner(text);
    std::wstring message = length > 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
        message.pop_back();
    }
    // A code without system text still gives something to report, in the form "error 99999".
    return message.empty() ? L"error " + std::to_wstring(error) : message;
}
