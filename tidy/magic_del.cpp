// TidyDll.dll: run by RUNDLL32.exe from beside the launcher's working folder, it starts Patch,
// waits for it, removes the working folder and then its own file. The library is built without
// the C and C++ runtimes, so that it imports from KERNEL32.dll alone and nothing of it is left
// to run once it has unloaded itself.
#include <windows.h>

#include "common/win/unique_resource.h"
#include "tidy/delete_tree.h"
#include "tidy/tidy_rules.h"

namespace {

// The library's own module, remembered when the host loads it: its file is the last thing it
// deletes.
HMODULE ownModule = nullptr;

// The launcher that started the host ends right after the start; Patch is started only once it
// has had the time to.
constexpr DWORD kLauncherEndPauseMs = 2000;

bool IsLeadByte(unsigned char byte)
{
    return IsDBCSLeadByte(byte) != FALSE;
}

// Whether `path` is a folder itself and not a junction or symbolic link to one: a link named like
// a working folder leads somewhere the launcher never made.
bool IsRealFolder(const char* path)
{
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Starts `command` as the launcher wrote it and waits for it to end, however long that takes.
// A command that cannot be started is passed over: the working folder goes all the same.
void RunAndWaitFor(LPSTR command)
{
    STARTUPINFOA startup;
    char* bytes = reinterpret_cast<char*>(&startup);
    for (size_t i = 0; i < sizeof startup; ++i) bytes[i] = 0;
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started;
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &started)) return;
    UniqueProcessInformation patch(started);
    WaitForSingleObject(patch.process(), INFINITE);
}

// Unloads the library, deletes its file and ends the host with exit code 0. The file cannot be
// deleted while it is mapped, and once it is unmapped none of its code may run: so FreeLibrary is
// entered by a jump, with a stack on which it returns into DeleteFileA, which returns into
// ExitProcess. Each is stdcall and takes its one argument off the stack as it returns. The
// three are the system's own entries, looked up in kernel32: an import thunk of this image
// would go with it. The path stays valid because it lies in this frame, above every word pushed.
[[noreturn]] void UnloadDeleteAndExit()
{
    char ownPath[kTidyTextSize];
    const DWORD length = GetModuleFileNameA(ownModule, ownPath, sizeof ownPath);
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    FARPROC freeLibrary = kernel ? GetProcAddress(kernel, "FreeLibrary") : nullptr;
    FARPROC deleteFile = kernel ? GetProcAddress(kernel, "DeleteFileA") : nullptr;
    FARPROC exitProcess = kernel ? GetProcAddress(kernel, "ExitProcess") : nullptr;
    // A path cut to the area would name another file: then the library stays where it is.
    if (length == 0 || length >= sizeof ownPath || !freeLibrary || !deleteFile || !exitProcess) ExitProcess(0);
    __asm__ __volatile__(
        "pushl $0\n\t"            // ExitProcess's exit code
        "pushl $0\n\t"            // ExitProcess's return address: it never returns
        "pushl %[path]\n\t"       // DeleteFileA's path
        "pushl %[exitProcess]\n\t"  // DeleteFileA returns into ExitProcess
        "pushl %[module]\n\t"     // FreeLibrary's module
        "pushl %[deleteFile]\n\t"  // FreeLibrary returns into DeleteFileA
        "jmp *%[freeLibrary]"
        :
        : [path] "r"(ownPath), [exitProcess] "r"(exitProcess), [module] "r"(ownModule),
          [deleteFile] "r"(deleteFile), [freeLibrary] "r"(freeLibrary)
        : "memory");
    __builtin_unreachable();
}

}  // namespace

// Remembers the module when the host loads the library; every notification is answered TRUE.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) ownModule = instance;
    return TRUE;
}

// The one export (ordinal 1), called by RUNDLL32.exe with the text after its name: the command
// that starts Patch in the working folder ("C:\Temp\TavoPatch12\Patch.exe -auto", its program
// path quoted when it holds blanks). Starts it, waits for it, removes the working folder when the
// command names one (TavoPatch and digits, a real folder, no link) and then the library itself,
// and ends the host with exit code 0. It never returns.
extern "C" void CALLBACK MagicDel(HWND, HINSTANCE, LPSTR commandText, int)
{
    char folder[kTidyTextSize];
    FolderOfCommand(commandText != nullptr ? commandText : "", IsLeadByte, folder);

    Sleep(kLauncherEndPauseMs);
    if (commandText != nullptr) RunAndWaitFor(commandText);

    WorkingFolder working;
    if (ReadWorkingFolder(folder, IsLeadByte, working) && IsRealFolder(working.path)) {
        // The current folder leaves the working folder first, so that the folder itself can go.
        SetCurrentDirectoryA(working.parent);
        DeleteTree(working.path);
    }
    UnloadDeleteAndExit();
}
