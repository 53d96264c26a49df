#pragma once
// The pack's descriptor patch.ini (in the run context's programFolder) and its [version] keys.
// Each key is read from the file again on every call and answers "0" when the file or the key is
// missing.

#include <string>

struct RunContext;

// The path of the pack's descriptor: programFolder\patch.ini.
std::string DescriptorPath(const RunContext& context);

// The version the suite has after this patch; "0" marks a resource pack (no version change).
std::string GetNewVersion(const RunContext& context);
// The installed versions this patch applies to, tested by substring.
std::string GetAllowedVersions(const RunContext& context);
// A second list of accepted installed versions, for descriptors of the older form.
std::string GetTryVersions(const RunContext& context);
// The Java runtime version the patch asks for; "0" when none.
std::string GetJavaVersion(const RunContext& context);
// The version of the tool that wrote the descriptor; "0" selects the older descriptor form.
std::string GetProgramVersion(const RunContext& context);
