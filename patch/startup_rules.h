#pragma once
// The decisions of Patch's start-up checks, apart from the calls that feed them: whether a patch
// fits the installed suite and its Java runtime, and whether the disks have room. Portable, so the
// tables run natively too; the Windows side reads the values and shows the message.

#include <cstdint>
#include <string>

// What the descriptor and the registry say for the version gate.
struct VersionGateInput {
    std::string javaHome;          // the runtime folder of the run, "0" when none
    std::string newVersion;        // [version] new_tvo_version
    std::string installedVersion;  // the registered tavo_version
    std::string allowedVersions;   // [version] allowed_version
    std::string tryVersions;       // [version] try_version, consulted by the older descriptor form
    std::string programVersion;    // [version] program_version; "0" marks the older form
};

// The message the version gate refuses with, or 0 when the patch may be applied: 216 without a
// Java runtime; 103 when the new version is the installed one; 203 when the allowed list (for
// the older form also the try list) does not hold the installed version as a substring. The
// current form compares the installed version without a final ".kftest".
int VersionGateRefusal(const VersionGateInput& input);

// The value of the leading decimal digits of `text`; 0 when it begins with none.
std::int64_t LeadingDigits(const std::string& text);

// A [space] need in megabytes from the key's text: its leading decimal digits, `fallback` when
// that gives 0 ("0", absent, no digits).
std::int64_t SpaceNeed(const std::string& text, std::int64_t fallback);

// What the disk check decides from the free megabytes it found.
enum class SpaceAnswer {
    Enough,
    TooLittle,  // message 101
    Unknown,    // a query failed or a drive has under one megabyte: the check fails without a word
};

// Decides the disk check. `sharedDrive`: the install folder's text holds the system drive's text
// (the two needs are then added on the system drive and freeInstall is not looked at).
SpaceAnswer DecideSpace(bool sharedDrive, std::int64_t needSystem, std::int64_t needInstall,
                        std::int64_t freeSystem, std::int64_t freeInstall);
