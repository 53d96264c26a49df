#include "tests/support/host_paths.h"

#include <windows.h>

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
    HeapFree(GetProcessHeap(), 0, wide);
    return narrow;
}
