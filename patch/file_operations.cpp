#include "patch/file_operations.h"

#include <windows.h>
#include <shellapi.h>

#include "common/text/mbcs.h"
#include "common/win/ansi.h"
#include "common/win/unique_resource.h"
#include "patch/installed_suite.h"
#include "patch/java_tools.h"
#include "patch/messages.h"
#include "patch/patch_log.h"
#include "patch/run_context.h"
#include "patch/system_queries.h"

namespace {

bool IsDotEntry(const char* name)
{
    return (name[0] == '.' && name[1] == '\0') || (name[0] == '.' && name[1] == '.' && name[2] == '\0');
}

bool IsFolder(const WIN32_FIND_DATAA& entry)
{
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A junction or symbolic link. Its target belongs to someone else: attribute changes through the
// link's path would reach the target, and descending would empty it.
bool IsLink(const WIN32_FIND_DATAA& entry)
{
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Removes a link itself: a folder link with RemoveDirectory, which removes the reparse point and
// not the folder it names; a file link with DeleteFile, which likewise removes only the link.
bool RemoveLink(const std::string& path, const WIN32_FIND_DATAA& entry)
{
    return IsFolder(entry) ? RemoveDirectoryA(path.c_str()) != FALSE : DeleteFileA(path.c_str()) != FALSE;
}

void ShowErrorBox(const char* text)
{
    MessageBoxA(nullptr, text, "error", MB_OK | MB_ICONERROR);
}

// Logs a folder that could not be made, with the system's error code, and answers false.
bool LogFolderFailure(const std::string& folder)
{
    WriteLog("Create Directory " + folder + " failed, error code: " + std::to_string(static_cast<int>(GetLastError())));
    return false;
}

}  // namespace

bool ClearFileAttributes(const std::string& path)
{
    if (GetFileAttributesA(path.c_str()) == FILE_ATTRIBUTE_NORMAL) return true;
    if (SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL)) return true;
    ShowSystemError();
    WriteLog("Set file attribute failed, \nfile name:" + path);
    return false;
}

bool DeleteFolderContents(const std::string& folder)
{
    WIN32_FIND_DATAA entry;
    UniqueFindHandle search(FindFirstFileA((folder + "\\*.*").c_str(), &entry));
    if (!search) return true;
    do {
        if (IsDotEntry(entry.cFileName)) continue;
        const std::string path = folder + "\\" + entry.cFileName;
        bool removed = false;
        if (IsLink(entry)) {
            removed = RemoveLink(path, entry);
        } else {
            // The attributes are cleared first so that a read-only file or folder can be removed.
            ClearFileAttributes(path);
            if (IsFolder(entry)) {
                if (!DeleteFolderContents(path)) return false;
                removed = RemoveDirectoryA(path.c_str()) != FALSE;
            } else {
                removed = DeleteFileA(path.c_str()) != FALSE;
            }
        }
        if (!removed) {
            WriteLog("Delete file section failed, file: " + path);
            return false;
        }
    } while (FindNextFileA(search.get(), &entry));
    return true;
}

bool RemoveEmptyFolders(const std::string& folder)
{
    bool holdsFiles = false;
    WIN32_FIND_DATAA entry;
    UniqueFindHandle search(FindFirstFileA((folder + "\\*.*").c_str(), &entry));
    if (!search) return false;
    do {
        if (IsDotEntry(entry.cFileName)) continue;
        const std::string path = folder + "\\" + entry.cFileName;
        if (!IsFolder(entry)) {
            holdsFiles = true;
        } else if (IsLink(entry)) {
            // A link holds none of this tree's files; it goes as a link, and its target stays.
            RemoveDirectoryA(path.c_str());
        } else if (!RemoveEmptyFolders(path)) {
            // Fails, and is meant to, when files lie deeper down.
            RemoveDirectoryA(path.c_str());
        }
    } while (FindNextFileA(search.get(), &entry));
    return holdsFiles;
}

bool CreateFolderChain(const std::string& path)
{
    // Index 3 skips the drive part "C:\", which cannot be created.
    for (size_t slash = FindDelimiter(path, '\\', IsAnsiLeadByte, 3); slash != std::string::npos;
         slash = FindDelimiter(path, '\\', IsAnsiLeadByte, slash + 1)) {
        const std::string partial = path.substr(0, slash);
        if (FileExists(partial)) continue;
        if (!CreateDirectoryA(partial.c_str(), nullptr)) return LogFolderFailure(partial);
    }
    if (!FileExists(path) && !CreateDirectoryA(path.c_str(), nullptr)) return LogFolderFailure(path);
    return true;
}

bool RunAndWait(const std::string& commandLine)
{
    // CreateProcess may write into the command line it is given.
    std::string writable = commandLine;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA(nullptr, &writable[0], nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                        &startup, &started)) {
        return false;
    }
    UniqueHandle process(started.hProcess);
    UniqueHandle thread(started.hThread);
    WaitForSingleObject(process.get(), INFINITE);
    return true;
}

bool ShellRunAndWait(const std::string& file, const std::string& parameters, bool showErrors, bool wait)
{
    SHELLEXECUTEINFOA execute = {};
    execute.cbSize = sizeof execute;
    execute.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    execute.hwnd = nullptr;
    execute.lpVerb = nullptr;
    execute.lpFile = file.c_str();
    execute.lpParameters = parameters.c_str();
    execute.lpDirectory = nullptr;
    execute.nShow = SW_HIDE;
    if (!ShellExecuteExA(&execute)) {
        if (showErrors) ShowErrorBox("shell execute failed!");
        return false;
    }
    // The handle is closed whether or not it is waited for.
    UniqueHandle process(execute.hProcess);
    if (wait && WaitForSingleObject(execute.hProcess, INFINITE) == WAIT_FAILED) {
        if (showErrors) ShowErrorBox("wait failed!");
        return false;
    }
    return true;
}

bool RunUnpack(const std::string& packed, const std::string& jar)
{
    const std::string tool = runContext.installDir + kUnpackTool;
    if (!FileExists(tool)) {
        WriteLog("File " + tool + " does not exists");
        return false;
    }
    const std::string parameters = " \"" + packed + "\" \"" + jar + "\"";
    return ShellRunAndWait("\"" + tool + "\"", parameters, false, true);
}
