#pragma once
// UnRAR.exe's messages. On a console they are written as wide text, so names show right in any
// code page; redirected to a file or pipe they are written in the ANSI code page.

#include <windows.h>

#include <string>

// Writes `text` and a line end to standard error (`toError`) or standard output.
void PrintLine(const std::wstring& text, bool toError);

// The system's text for `error` without its line end ("There is not enough space on the disk.").
std::wstring SystemErrorText(DWORD error);
