#pragma once
// How a reported Windows version is classed. Both programs tell the Windows 95 family from the
// NT family by it: Patch to decide whether the user's rights are checked, the launcher to write
// the hand-off command line in the form that family's RUNDLL32 reads. Portable, so the table runs
// natively too; GetWindowsVersionClass (common/win/windows_version_query.h) asks the system.

// The platform identifiers the system's version record reports (VER_PLATFORM_WIN32s,
// VER_PLATFORM_WIN32_WINDOWS, VER_PLATFORM_WIN32_NT).
inline constexpr unsigned kPlatformWin32s = 0;
inline constexpr unsigned kPlatformWindows9x = 1;
inline constexpr unsigned kPlatformNt = 2;

// The version class of a platform and version: 0 Win32s, 1 Windows 95 (4.0), 2 Me (4.90),
// 3 98 (4.10), 4 NT 4 or older, 5 2000, 6 XP, 7 Server 2003, 8 any NT 6.x; -1 for every other
// combination (other 9x versions, NT 5 beyond 5.2, NT 7 or later, unknown platforms).
int ClassifyWindowsVersion(unsigned platformId, unsigned major, unsigned minor);

// Whether a version class is one of the Windows 95 family (95, Me, 98).
inline bool IsWindows9xClass(int versionClass)
{
    return versionClass >= 1 && versionClass <= 3;
}
