#pragma once
// The Windows version the system reports, as a class (common/version/windows_version.h).

// The Windows version class: 0 Win32s, 1 Windows 95, 2 Me, 3 98, 4 NT 4 or older, 5 2000,
// 6 XP, 7 Server 2003, 8 any NT 6.x, -1 everything else (a failed query included).
int GetWindowsVersionClass();
