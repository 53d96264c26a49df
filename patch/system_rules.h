#pragma once
// The decisions behind Patch's system queries, apart from the calls that feed them: which rights
// a token's privilege count stands for, and how the folder placeholders of patch.ini paths are
// replaced. Portable, so the tables run natively too; the Windows shell in system_queries.cpp asks the system and passes the answers in.

#include <string>

#include "common/text/mbcs.h"

// The rights level a token with `count` privileges stands for: 3 above 20, 2 for 16 to 20,
// 0 for 4 to 15, -1 below 4.
int RightsLevelForPrivilegeCount(long count);

// The folder placeholders of patch.ini paths, in the order they are looked for.
enum class Placeholder {
    None,
    JavaHome,      // "JAVA_HOME": the Java runtime folder of the run
    TargetDir,     // "TARGETDIR": the suite's install folder
    WinDir,        // "WINDIR": the Windows folder
    WinSystemDir,  // "WINSYSTEMDIR": the system folder, lower case
    WinFontsDir,   // "WINFONTSDIR": the Windows folder and "\Fonts"
};

// What the placeholders stand for. Only the value of the placeholder that is found is read, so
// a caller may leave the others empty (the system folder in particular, whose query may fail).
struct PlaceholderValues {
    std::string javaHome;
    std::string installDir;
    std::string windowsFolder;
    std::string systemFolder;
};

// The first placeholder, in the order above, that `path` holds (case-sensitive, whole
// characters: the second byte of a double-byte character never starts a match); None when
// there is none.
Placeholder FirstPlaceholderIn(const std::string& path, LeadByteTest isLeadByte);

// Replaces every occurrence of the first placeholder found in `path` by its value; the other
// placeholders stay as written, and a path without any stays unchanged. A value that itself
// holds the placeholder's text is not replaced again.
void ExpandPlaceholdersWith(std::string& path, const PlaceholderValues& values, LeadByteTest isLeadByte);
