#pragma once

// Makes the process load system libraries from the system folder only, so that a DLL planted in
// the program's folder or the current folder (a download folder, the shared TEMP) is never
// loaded in its place. Call first thing in every program. On systems without the call (before
// Windows 7 with KB2533623) the process keeps the default search order.
void RestrictDllSearchToSystem32();
