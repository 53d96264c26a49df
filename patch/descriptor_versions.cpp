/*
 * Answers version questions about the pack by going back to its descriptor: the getters differ
 * only in the key they hand to VersionKey, which opens the file that DescriptorPath names. No
 * value is kept between calls, so the getters can be called in any order.
 */
#include "patch/descriptor_versions.h"

#include "common/ini/ini_file.h"
#include "common/win/ansi.h"
#include "patch/run_context.h"

namespace {

std::string VersionKey(const RunContext& context, const char* key)
{
    IniFile descriptor(DescriptorPath(context), IsAnsiLeadByte);
    // The value stays text, so callers test for a missing key by comparing with the string "0".
    return descriptor.GetFileString("version", key, "0");
}

}  // namespace

std::string DescriptorPath(const RunContext& context)
{
    return context.programFolder + "\\patch.ini";
}

std::string GetNewVersion(const RunContext& context) { return VersionKey(context, "new_tvo_version"); }
std::string GetAllowedVersions(const RunContext& context) { return VersionKey(context, "allowed_version"); }
std::string GetTryVersions(const RunContext& context) { return VersionKey(context, "try_version"); }
std::string GetJavaVersion(const RunContext& context) { return VersionKey(context, "java_version"); }
std::string GetProgramVersion(const RunContext& context) { return VersionKey(context, "program_version"); }
