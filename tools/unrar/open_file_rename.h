#pragma once
// Renames a file through the handle it is being written with (ntdll's FileRenameInformation,
// there since Windows NT). MoveFileEx opens the file again, asks about both names and closes
// them, which under Wine costs as much as writing a small file; the extractor renames every file
// it writes, so it renames through the handle it already holds.

#include <windows.h>

#include <string>

class OpenFileRenamer {
public:
    OpenFileRenamer();

    // Renames the file open as `file` (opened with DELETE access) to `target`, a long path
    // ("\\?\C:\..."), replacing a target that is there. False with the Windows error as the
    // last error (ERROR_CALL_NOT_IMPLEMENTED on a system without the call).
    bool Rename(HANDLE file, const std::wstring& target) const;

private:
    using SetInformationFile = LONG(WINAPI*)(HANDLE, void*, void*, ULONG, int);
    using StatusToError = ULONG(WINAPI*)(LONG);
    SetInformationFile setInformationFile_ = nullptr;
    StatusToError statusToError_ = nullptr;
};
