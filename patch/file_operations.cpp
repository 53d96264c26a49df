#include "patch/file_operations.h"

#include <windows.h>

#include "common/text/mbcs.h"
#include "common/win/ansi.h"
#include "common/win/file_tree.h"
#include "common/win/processes.h"
#include "patch/messages.h"
#include "patch/patch_log.h"

namespace {

void ShowErrorBox(const char* text)
{
    ShowBox(text, "error", MB_ICONERROR);
}

// Creates `folder`; a folder that is already there (a trailing separator names it twice) is
// no failure.
bool MakeFolder(const std::string& folder)
{
    if (CreateDirectoryA(folder.c_str(), nullptr)) return true;
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    if (error == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return true;
    }
    SetLastError(error);
    return false;
}

// Logs a folder that could not be made, with the system's error code, and answers false.
bool LogFolderFailure(const RunContext& context, const std::string& folder)
{
    WriteLog(context, "Create Directory " + folder + " failed, error code: " +
                          std::to_string(static_cast<int>(GetLastError())));
    return false;
}

}  // namespace

bool ClearFileAttributes(const RunContext& context, const std::string& path)
{
    if (GetFileAttributesA(path.c_str()) == FILE_ATTRIBUTE_NORMAL) return true;
    if (SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL)) return true;
    // A file that is not there yet has no attributes to clear: that is no error, and no box may
    // wait for an answer in an unattended run.
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
    ShowSystemError();
    WriteLog(context, "Set file attribute failed, \nfile name:" + path);
    return false;
}

bool DeleteFolderContents(const RunContext& context, const std::string& folder)
{
    std::string failed;
    // The attributes are cleared first so that a read-only file or folder can be removed.
    const auto clear = [&context](const std::string& path) { ClearFileAttributes(context, path); };
    if (::DeleteFolderContents(folder, clear, failed)) return true;
    WriteLog(context, "Delete file section failed, file: " + failed);
    return false;
}

bool CreateFolderChain(const RunContext& context, const std::string& path)
{
    // Index 3 skips the drive part "C:\", which cannot be created.
    for (size_t slash = FindDelimiter(path, '\\', IsAnsiLeadByte, 3); slash != std::string::npos;
         slash = FindDelimiter(path, '\\', IsAnsiLeadByte, slash + 1)) {
        const std::string partial = path.substr(0, slash);
        if (FileExists(partial)) continue;
        if (!MakeFolder(partial)) return LogFolderFailure(context, partial);
    }
    if (!FileExists(path) && !MakeFolder(path)) return LogFolderFailure(context, path);
    return true;
}

bool ShellRunAndWait(const std::string& file, const std::string& parameters, bool showErrors, bool wait)
{
    // The handle is closed whether or not it is waited for.
    UniqueHandle process;
    if (!ShellStart(file, parameters, process)) {
        if (showErrors) ShowErrorBox("shell execute failed!");
        return false;
    }
    if (wait && WaitForSingleObject(process.get(), INFINITE) == WAIT_FAILED) {
        if (showErrors) ShowErrorBox("wait failed!");
        return false;
    }
    return true;
}
