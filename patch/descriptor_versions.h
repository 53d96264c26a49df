#pragma once
// The [version] keys of the pack's patch.ini (in runContext's programFolder). Each is read
// from the file again on every call and answers "0" when the file or the key is missing.

#include <string>

// The version the suite has after this patch; "0" marks a resource pack (no version change).
std::string GetNewVersion();
// The installed versions this patch applies to, tested by substring.
std::string GetAllowedVersions();
// A second list of accepted installed versions, for descriptors of the older form.
std::string GetTryVersions();
// The Java runtime version the patch asks for; "0" when none.
std::string GetJavaVersion();
// The version of the tool that wrote the descriptor; "0" selects the older descriptor form.
std::string GetProgramVersion();
