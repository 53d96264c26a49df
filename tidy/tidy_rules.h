#pragma once
// The decisions of the cleanup library that need no Windows: which folder a hand-off command
// names, and whether that folder is a working folder of the launcher that may be deleted. The
// library runs without the C++ runtime (it deletes its own file and must depend on the system's
// DLLs only), so the rules work on fixed byte areas of the ANSI calls' size and allocate nothing.
// Texts are bytes of the ANSI code page; the lead-byte test is passed in, so that the second byte
// of a GBK character is never taken for a backslash or a quote.

#include <cstddef>

// Whether a byte begins a double-byte character (the same form as common/text/mbcs.h's).
using LeadByteTest = bool (*)(unsigned char);

// The size of every text area of the library: the ANSI calls' MAX_PATH.
constexpr size_t kTidyTextSize = 260;

// Writes into `folder` (kTidyTextSize bytes, always ended) the folder of the program that
// `command` starts, with its trailing backslash: the text up to and including its last backslash.
// A command that begins with a quote names its program inside the quotes; the folder is then
// taken from the quoted text alone and carries no quote. Blanks before the command are passed
// over. A text without a backslash is given whole (it names no folder, so nothing is deleted).
// A command longer than the area is cut to it first, as the library's copy of it is.
void FolderOfCommand(const char* command, LeadByteTest isLeadByte, char* folder);

// A working folder of the launcher, as the library deletes it.
struct WorkingFolder {
    char path[kTidyTextSize];    // without a trailing backslash: "C:\Temp\TavoPatch12"
    char parent[kTidyTextSize];  // the folder above, with its backslash: "C:\Temp\"
};

// Whether the folder text `folder` (FolderOfCommand's answer) names a working folder of the
// launcher by its text: an absolute path (a drive "X:\" or a share "\\server\share\", not a
// device path "\\?\" or "\\.\"), ending in a backslash, no empty, "." or ".." part, whose last
// part is "TavoPatch" followed by one or more decimal digits. "TavoPatch" is compared without
// regard to letter case, as Windows compares names. When it is, `working` holds the folder and
// the one above it; otherwise `working` is left as it was. Whether the folder exists and is no
// link is the system's question and is asked by the caller.
bool ReadWorkingFolder(const char* folder, LeadByteTest isLeadByte, WorkingFolder& working);
