#include "patch/preflight.h"

#include <windows.h>

#include "common/ini/ini_file.h"
#include "common/win/ansi.h"
#include "patch/descriptor_versions.h"
#include "patch/messages.h"
#include "patch/run_context.h"
#include "patch/startup_rules.h"
#include "patch/suite_processes.h"
#include "patch/system_queries.h"

namespace {

// The megabytes the user may still write on the drive of `root` ("C:\"); 0 when the query fails.
std::int64_t FreeMegabytes(const std::string& root)
{
    ULARGE_INTEGER available = {};
    if (!GetDiskFreeSpaceExA(root.c_str(), &available, nullptr, nullptr)) return 0;
    return static_cast<std::int64_t>(available.QuadPart / 1048576u);
}

bool Refuse(const RunContext& context, CheckRefusal& refusal, int code)
{
    refusal.refused = true;
    refusal.message = code;
    if (code != 0) ShowMessage(context, code);
    return false;
}

}  // namespace

std::int64_t ReadPatchIniNumber(const RunContext& context, const std::string& section, const std::string& key)
{
    IniFile descriptor(DescriptorPath(context), IsAnsiLeadByte);
    const std::string text = descriptor.GetFileString(section, key, "0");
    return text == "0" ? 0 : LeadingDigits(text);
}

bool CheckVersionGate(const RunContext& context, CheckRefusal& refusal)
{
    VersionGateInput input;
    input.javaHome = context.javaHome;
    input.installedVersion = context.installedVersion;
    // The Java runtime is looked at before anything else of the descriptor.
    if (input.javaHome != "0") {
        input.newVersion = GetNewVersion(context);
        input.allowedVersions = GetAllowedVersions(context);
        input.tryVersions = GetTryVersions(context);
        input.programVersion = context.language != nullptr ? context.language->programVersion() : "0";
    }
    const int refusedWith = VersionGateRefusal(input);
    if (refusedWith == 0) return true;
    // The suite's updater asked for an upgrade it already has: its marker has served.
    if (refusedWith == 103) RemoveUpgradeMarker(context);
    return Refuse(context, refusal, refusedWith);
}

bool CheckDiskSpace(const RunContext& context, CheckRefusal& refusal)
{
    const std::string systemDrive = GetWindowsFolder().substr(0, 3);
    const std::int64_t needSystem = SpaceNeed(std::to_string(ReadPatchIniNumber(context, "space", "system_drive")), 5);
    const std::int64_t needInstall = SpaceNeed(std::to_string(ReadPatchIniNumber(context, "space", "tvo_dir")), 30);
    const std::int64_t freeSystem = FreeMegabytes(systemDrive);
    // A plain, case-sensitive text test: "c:\..." and "C:\" count as two drives.
    const bool shared = !systemDrive.empty() && context.installDir.find(systemDrive) != std::string::npos;
    const std::int64_t freeInstall = shared || freeSystem == 0 ? 0 : FreeMegabytes(context.installDir.substr(0, 3));
    switch (DecideSpace(shared, needSystem, needInstall, freeSystem, freeInstall)) {
    case SpaceAnswer::Enough:
        return true;
    case SpaceAnswer::TooLittle:
        return Refuse(context, refusal, 101);
    case SpaceAnswer::Unknown:
        break;
    }
    return Refuse(context, refusal, 0);
}
