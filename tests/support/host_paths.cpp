/*
 * Converts paths between Windows and Unix form with functions that Wine's own DLLs export, looked
 * up at run time so that the program still starts where they are absent. HostLink turns both its
 * paths into Unix form, has the host make the link, and keeps the link's Unix path for the
 * removal.
 */
#include "tests/support/host_paths.h"

#include <windows.h>

#include <vector>

std::string WindowsPathOfHostFile(const std::string& unixPath)
{
    using ToDosName = WCHAR*(CDECL*)(const char*);
    auto toDos = reinterpret_cast<ToDosName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name")));
    if (toDos == nullptr) return unixPath;
    WCHAR* wide = toDos(unixPath.c_str());
    if (wide == nullptr) return unixPath;
    char narrow[MAX_PATH * 2] = {};
    WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, sizeof narrow, nullptr, nullptr);
    // Wine allocates the returned string on the process heap, so it is freed there once converted.
    HeapFree(GetProcessHeap(), 0, wide);
    return narrow;
}

namespace {

std::string UnixPathOf(const std::string& windowsPath)
{
    using ToUnix = char*(CDECL*)(const WCHAR*);
    auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (toUnix == nullptr) return std::string();
    WCHAR wide[MAX_PATH * 2] = {};
    MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide, MAX_PATH * 2);
    char* unix = toUnix(wide);
    if (unix == nullptr) return std::string();
    std::string path = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return path;
}

// Runs a host program and waits for it: Wine's own spawner, since CreateProcess gives no handle
// to wait on for a Unix program.
void RunHostTool(std::vector<std::string> words)
{
    using Spawn = LONG(CDECL*)(char* const* argv, int wait);
    auto spawn = reinterpret_cast<Spawn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "__wine_unix_spawnvp")));
    if (spawn == nullptr) return;
    std::vector<char*> argv;
    // argv borrows the buffers of words, which must stay unchanged until the spawn returns; the
    // null pointer ends the list.
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    spawn(argv.data(), 1);
}

}  // namespace

HostLink::HostLink(const std::string& target, const std::string& link) : linkUnix_(UnixPathOf(link))
{
    const std::string targetUnix = UnixPathOf(target);
    if (targetUnix.empty() || linkUnix_.empty()) return;
    RunHostTool({"/bin/ln", "-s", targetUnix, linkUnix_});
    // The spawn's result is not kept, so success is judged from the Windows side. A missing link
    // gives INVALID_FILE_ATTRIBUTES, whose bits are all set, so the flag test alone would pass.
    const DWORD attributes = GetFileAttributesA(link.c_str());
    made_ = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

HostLink::~HostLink()
{
    if (!linkUnix_.empty()) RunHostTool({"/bin/rm", "-f", linkUnix_});
}
