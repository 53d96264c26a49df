#include "patch/system_queries.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "common/win/ansi.h"
#include "common/win/unique_resource.h"
#include "patch/command_line.h"
#include "patch/messages.h"
#include "patch/run_context.h"
#include "patch/system_rules.h"

namespace {

constexpr char kShellFoldersKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\explorer\\Shell Folders";
constexpr char kCommonAppDataValue[] = "Common AppData";
// The area the folder is read into; a longer registry value counts as unreadable.
constexpr DWORD kCommonAppDataArea = 261;

// The program's name as its message boxes are captioned: the executable's file name without
// folder and extension.
std::string ProgramName()
{
    char module[MAX_PATH + 1] = {};
    DWORD length = GetModuleFileNameA(nullptr, module, MAX_PATH);
    std::string name(module, length);
    size_t slash = FindLastDelimiter(name, '\\', IsAnsiLeadByte);
    if (slash != std::string::npos) name.erase(0, slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

// One of the folder queries that answer the length they need when asked with no room, and the
// length they wrote (0 on failure) when given room.
using FolderQuery = UINT(WINAPI*)(LPSTR, UINT);

bool FetchFolder(FolderQuery query, std::string& folder)
{
    UINT needed = query(nullptr, 0);
    if (needed == 0) return false;
    std::vector<char> area(needed + 1, '\0');
    UINT written = query(area.data(), static_cast<UINT>(area.size()));
    // A folder that grew between the two calls answers its new size instead of its text.
    if (written == 0 || written >= area.size()) return false;
    folder.assign(area.data(), written);
    return true;
}

}  // namespace

std::string GetProgramFolder()
{
    return ProgramFolderFromCommandLine(GetCommandLineA(), IsAnsiLeadByte);
}

bool GetSystemFolder(std::string& folder)
{
    if (!FetchFolder(GetSystemDirectoryA, folder)) {
        ShowBox("Error:GetSystemDirectory Error, Abort!", ProgramName(), MB_ICONWARNING);
        return false;
    }
    // Lowered through the code page, so the second bytes of GBK characters keep their values.
    if (!folder.empty()) CharLowerBuffA(&folder[0], static_cast<DWORD>(folder.size()));
    return true;
}

std::string GetWindowsFolder()
{
    std::string folder;
    FetchFolder(GetWindowsDirectoryA, folder);
    return folder;
}

bool GetCommonAppDataFolder(char* buffer, unsigned long& capacity)
{
    UniqueHKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kShellFoldersKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS) return false;
    char area[kCommonAppDataArea + 1] = {};
    DWORD size = kCommonAppDataArea;
    LONG read = RegQueryValueExA(key.get(), kCommonAppDataValue, nullptr, nullptr, reinterpret_cast<BYTE*>(area), &size);
    key.reset();
    if (read != ERROR_SUCCESS) return false;
    // The area has one byte more than was offered, so a value stored without its terminating
    // zero still ends.
    const size_t length = std::strlen(area);
    if (length + 1 > capacity) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        capacity = static_cast<unsigned long>(length);
        return false;
    }
    if (buffer == nullptr) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    std::memcpy(buffer, area, length + 1);
    SetLastError(0);
    return true;
}

int GetRightsLevel()
{
    UniqueHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return -1;
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenPrivileges, nullptr, 0, &size);
    if (size < sizeof(DWORD)) return -1;
    // DWORD elements keep the privilege count at the start aligned.
    std::vector<DWORD> area((size + sizeof(DWORD) - 1) / sizeof(DWORD));
    if (!GetTokenInformation(token.get(), TokenPrivileges, area.data(), size, &size)) return -1;
    const TOKEN_PRIVILEGES* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(area.data());
    return RightsLevelForPrivilegeCount(static_cast<long>(privileges->PrivilegeCount));
}

bool HasInstallRights()
{
    return GetRightsLevel() == 3 || GetRightsLevel() == 2;
}

bool ExpandPlaceholders(const RunContext& context, std::string& path)
{
    PlaceholderValues values;
    switch (FirstPlaceholderIn(path, IsAnsiLeadByte)) {
    case Placeholder::None:
        return true;
    case Placeholder::JavaHome:
        values.javaHome = context.javaHome;
        break;
    case Placeholder::TargetDir:
        values.installDir = context.installDir;
        break;
    case Placeholder::WinDir:
    case Placeholder::WinFontsDir:
        values.windowsFolder = GetWindowsFolder();
        break;
    case Placeholder::WinSystemDir:
        // Asked only when needed: a failed query stops the run.
        if (!GetSystemFolder(values.systemFolder)) return false;
        break;
    }
    ExpandPlaceholdersWith(path, values, IsAnsiLeadByte);
    return true;
}
