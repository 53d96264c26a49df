// Windows XP has no GetTickCount64, yet the compiler's static thread library imports it for its
// timed waits, and a program that imports a call its system lacks does not start at all. So every
// program that links this library answers that import itself (the library's link options make
// the linker take this file before the thread library asks): with the system's own call where
// there is one, and with the 32-bit tick count on Windows XP.
#include <windows.h>

namespace {

using TickCountCall = ULONGLONG(WINAPI*)();

ULONGLONG WINAPI TickCount64()
{
    static const TickCountCall system = reinterpret_cast<TickCountCall>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetTickCount64")));
    if (system != nullptr) return system();
    // Only the thread library's timeouts are measured with it; on Windows XP a wait that spans
    // the count's wrap, every 49.7 days, can end early or late once.
    return GetTickCount();
}

}  // namespace

// The import slot the thread library calls through, under the name the import library would
// give it.
extern "C" TickCountCall tavoTickCount64Import __asm__("__imp__GetTickCount64@0");
TickCountCall tavoTickCount64Import = TickCount64;
