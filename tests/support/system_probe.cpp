// Answers, as its exit code, what Patch's system queries say in a fresh process. The Windows
// version is read once when a process starts, and privileges can only be taken from a token for
// good, so these questions need a process of their own.
//
//   system_probe version      exit code: GetWindowsVersionClass() + 10
//   system_probe rights N     removes privileges from its own token until N are left, then
//                             exit code: GetRightsLevel() + 10, plus 100 when HasInstallRights()
//                             answers yes; 1 when the token could not be brought to N
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/win/unique_resource.h"
#include "common/win/windows_version_query.h"
#include "patch/system_queries.h"

namespace {

DWORD PrivilegeCount(HANDLE token, std::vector<DWORD>& area)
{
    DWORD size = 0;
    GetTokenInformation(token, TokenPrivileges, nullptr, 0, &size);
    area.assign(size / sizeof(DWORD) + 1, 0);
    if (!GetTokenInformation(token, TokenPrivileges, area.data(), size, &size)) return 0;
    return reinterpret_cast<const TOKEN_PRIVILEGES*>(area.data())->PrivilegeCount;
}

bool KeepPrivileges(DWORD keep)
{
    UniqueHandle owner;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY | TOKEN_ADJUST_PRIVILEGES, owner.put())) return false;
    HANDLE token = owner.get();
    std::vector<DWORD> area;
    const DWORD count = PrivilegeCount(token, area);
    const TOKEN_PRIVILEGES* held = reinterpret_cast<const TOKEN_PRIVILEGES*>(area.data());
    for (DWORD i = keep; i < count; ++i) {
        TOKEN_PRIVILEGES removal = {};
        removal.PrivilegeCount = 1;
        removal.Privileges[0].Luid = held->Privileges[i].Luid;
        removal.Privileges[0].Attributes = SE_PRIVILEGE_REMOVED;
        AdjustTokenPrivileges(token, FALSE, &removal, 0, nullptr, nullptr);
    }
    std::vector<DWORD> after;
    return PrivilegeCount(token, after) == keep;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "version") == 0) return GetWindowsVersionClass() + 10;
    if (argc == 3 && std::strcmp(argv[1], "rights") == 0) {
        if (!KeepPrivileges(static_cast<DWORD>(std::strtoul(argv[2], nullptr, 10)))) return 1;
        return GetRightsLevel() + 10 + (HasInstallRights() ? 100 : 0);
    }
    return 2;
}
