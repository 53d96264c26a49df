#include "patch/descriptor_versions.h"

#include "common/ini/ini_file.h"
#include "common/win/ansi.h"
#include "patch/run_context.h"

namespace {

std::string VersionKey(const char* key)
{
    IniFile descriptor(runContext.programFolder + "\\patch.ini", IsAnsiLeadByte);
    return descriptor.GetFileString("version", key, "0");
}

}  // namespace

std::string GetNewVersion() { return VersionKey("new_tvo_version"); }
std::string GetAllowedVersions() { return VersionKey("allowed_version"); }
std::string GetTryVersions() { return VersionKey("try_version"); }
std::string GetJavaVersion() { return VersionKey("java_version"); }
std::string GetProgramVersion() { return VersionKey("program_version"); }
