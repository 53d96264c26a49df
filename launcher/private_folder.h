#pragma once
// A folder only its maker and the machine's administrators can reach: the launcher's working
// folder, where the payload's programs are written and then run with the installer's rights.

#include <windows.h>

#include <string>

// Creates the folder `path` (one level) with a protected access list that grants full control to
// SYSTEM, the Administrators group and the calling user only, inherited by everything created
// inside it and never by what its parent grants. Answers false with the system's error in `error`
// when the folder could not be made; ERROR_ALREADY_EXISTS when a file or folder of that name is
// there already, which is then left as it is. On systems without access lists (the Windows 95
// family) the folder is created plainly.
bool CreatePrivateFolder(const std::string& path, DWORD& error);

// The access list CreatePrivateFolder gives a folder for the user with the SID `userSid`
// (in its text form, S-1-5-...), in the security descriptor string format.
std::string PrivateFolderSecurity(const std::string& userSid);
