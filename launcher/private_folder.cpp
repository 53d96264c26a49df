#include "launcher/private_folder.h"

#include <vector>

#include "common/win/unique_resource.h"

namespace {

// Looked up at run time: the Windows 95 family has no access lists and no such calls, and the
// launcher must still start there.
using StringToDescriptorFn = BOOL(WINAPI*)(LPCSTR, DWORD, PSECURITY_DESCRIPTOR*, PULONG);
using SidToStringFn = BOOL(WINAPI*)(PSID, LPSTR*);
// SDDL_REVISION_1 of sddl.h.
constexpr DWORD kSddlRevision = 1;

template <typename Fn>
Fn Advapi(const char* name)
{
    HMODULE advapi = GetModuleHandleA("advapi32.dll");
    if (advapi == nullptr) return nullptr;
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(advapi, name)));
}

// The text form of the calling user's SID; empty when the token cannot tell.
std::string CurrentUserSid()
{
    const auto sidToString = Advapi<SidToStringFn>("ConvertSidToStringSidA");
    if (sidToString == nullptr) return std::string();
    UniqueHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return std::string();
    DWORD size = 0;
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size < sizeof(TOKEN_USER)) return std::string();
    std::vector<DWORD> area((size + sizeof(DWORD) - 1) / sizeof(DWORD));
    if (!GetTokenInformation(token.get(), TokenUser, area.data(), size, &size)) return std::string();
    char* text = nullptr;
    if (!sidToString(reinterpret_cast<TOKEN_USER*>(area.data())->User.Sid, &text)) return std::string();
    UniqueLocalMemory owned(text);
    return std::string(text);
}

// Creates the folder `path` with `attributes` (none: the parent's); false, with the system's code
// in `error`, when it cannot be made (ERROR_ALREADY_EXISTS when the name is taken).
bool CreateFolder(const std::string& path, SECURITY_ATTRIBUTES* attributes, DWORD& error)
{
    if (CreateDirectoryA(path.c_str(), attributes)) return true;
    error = GetLastError();
    return false;
}

}  // namespace

std::string PrivateFolderSecurity(const std::string& userSid)
{
    // P: the parent's entries are not inherited. OICI: files and folders inside get the same.
    // FA: full access. SY: SYSTEM, BA: the built-in Administrators group.
    return "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + userSid + ")";
}

bool CreatePrivateFolder(const std::string& path, DWORD& error)
{
    const auto stringToDescriptor =
        Advapi<StringToDescriptorFn>("ConvertStringSecurityDescriptorToSecurityDescriptorA");
    if (stringToDescriptor == nullptr) return CreateFolder(path, nullptr, error);
    const std::string userSid = CurrentUserSid();
    if (userSid.empty()) {
        // Without the user's own entry the folder would be closed to the one who unpacks into it.
        error = ERROR_INVALID_SID;
        return false;
    }
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!stringToDescriptor(PrivateFolderSecurity(userSid).c_str(), kSddlRevision, &descriptor, nullptr)) {
        error = GetLastError();
        return false;
    }
    UniqueLocalMemory owned(descriptor);
    SECURITY_ATTRIBUTES attributes = {};
    attributes.nLength = sizeof attributes;
    attributes.lpSecurityDescriptor = descriptor;
    attributes.bInheritHandle = FALSE;
    if (!CreateFolder(path, &attributes, error)) return false;
    // Set once more on the made folder: some file systems keep only what is set on an existing
    // file. A folder that cannot be closed to others is not used.
    if (!SetFileSecurityA(path.c_str(), DACL_SECURITY_INFORMATION, descriptor)) {
        error = GetLastError();
        RemoveDirectoryA(path.c_str());
        return false;
    }
    return true;
}
