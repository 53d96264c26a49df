/*
 * Asks the system for its version record, in the extended form first and in the basic form when
 * that is refused, and has ClassifyWindowsVersion turn platform, major and minor number into the
 * class.
 */
#include "common/win/windows_version_query.h"

#include <windows.h>

#include "common/version/windows_version.h"

static_assert(kPlatformWin32s == VER_PLATFORM_WIN32s && kPlatformWindows9x == VER_PLATFORM_WIN32_WINDOWS &&
                  kPlatformNt == VER_PLATFORM_WIN32_NT,
              "the portable platform identifiers are the system's");
static_assert(sizeof(OSVERSIONINFOEXA) == 156 && sizeof(OSVERSIONINFOA) == 148,
              "the two forms of the version record the system knows");

int GetWindowsVersionClass()
{
    OSVERSIONINFOEXA extended = {};
    // GetVersionExA tells the two record forms apart by this size, so it must be set before the
    // call.
    extended.dwOSVersionInfoSize = sizeof extended;
    if (GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&extended))) {
        return ClassifyWindowsVersion(extended.dwPlatformId, extended.dwMajorVersion, extended.dwMinorVersion);
    }
    // Systems before NT 4 SP6 know only the basic record.
    OSVERSIONINFOA basic = {};
    basic.dwOSVersionInfoSize = sizeof basic;
    if (!GetVersionExA(&basic)) return -1;
    return ClassifyWindowsVersion(basic.dwPlatformId, basic.dwMajorVersion, basic.dwMinorVersion);
}
