#pragma once
// Small questions Patch asks the system: paths, folders and the rights of the current user, and
// the placeholders of paths in patch.ini. The Windows version class is common/win's
// (windows_version_query.h).

#include <string>

struct RunContext;

// The folder of Patch's own executable, without trailing backslash, taken from the process's
// command line (a quoted program path ends at its closing quote).
std::string GetProgramFolder();

// Fills `folder` with the Windows system folder in lower case (double-byte aware). When the
// system cannot say, shows "Error:GetSystemDirectory Error, Abort!" (captioned with the program's
// name) and answers false: no path of the patch can then be trusted, and the caller stops.
bool GetSystemFolder(std::string& folder);

// The Windows folder as the system reports it.
std::string GetWindowsFolder();

// Fills `buffer` (of `capacity` bytes) with the all-users application data folder from the
// machine's Shell Folders key. False when the key or value is missing, or when the text does not
// fit: then the last error is ERROR_INSUFFICIENT_BUFFER and `capacity` holds the text's length.
// On success the last error is 0.
bool GetCommonAppDataFolder(char* buffer, unsigned long& capacity);

// The rights level from the number of privileges in the process's token: 3 for more than 20,
// 2 for 16 to 20, 0 for 4 to 15, -1 for fewer or when the token cannot be read.
int GetRightsLevel();

// Whether the current user may install: rights level 2 or 3.
bool HasInstallRights();

// Replaces, in `path`, every occurrence of the first placeholder found (in the order JAVA_HOME,
// TARGETDIR, WINDIR, WINSYSTEMDIR, WINFONTSDIR) by its folder (javaHome and installDir of the run
// context, the Windows folder, the system folder in lower case, the Windows folder's "\Fonts");
// the others are left as written. Only the folder of the placeholder found is asked for. False,
// after GetSystemFolder's box, when WINSYSTEMDIR is found and the system cannot name that folder;
// the path is then unchanged.
bool ExpandPlaceholders(const RunContext& context, std::string& path);
