// The steps that adjust the suite's surroundings after its files are in place: the document
// links through the suite's own link tool, the suite's index and font caches, the index of the
// science editor images, the media library on the machine's search path, and the shell's file
// icons. Each acts only when the payload brings the matching part (the caches excepted), and none
// of them stops the run: a registry key that cannot be opened skips the rest of its step.
#include "patch/steps/patch_job.h"

#include <shlobj.h>

#include <cstring>
#include <iterator>
#include <vector>

#include "common/suite/installed_suite.h"
#include "common/suite/product_registry.h"
#include "common/text/ascii.h"
#include "common/text/format.h"
#include "common/win/file_tree.h"
#include "common/win/processes.h"
#include "common/win/unique_resource.h"
#include "patch/patch_log.h"
#include "patch/run_context.h"
#include "patch/system_queries.h"

namespace {

// What the payload below programFolder\resource brings for these steps.
constexpr char kPayloadMiscTool[] = "\\resource\\Program\\System\\Misc.exe";
constexpr char kPayloadScienceImages[] = "\\resource\\ScienceEditorImages";
constexpr char kPayloadMediaLibrary[] = "\\resource\\Lib\\Lib\\xuggler\\bin";
constexpr char kPayloadFileIcons[] = "\\resource\\FileIcon";

// The link tool's options per group, in the order the tool expects them: the old links go
// before the new ones are made.
constexpr const char* kRtfLinkOptions[] = {"-UnLinkRtf", "-TvoLinkRtf"};
constexpr const char* kMsLinkOptions[] = {"-UnLink", "-TvoLinkXls", "-TvoLinkDoc", "-TvoLinkPpt"};

// The suite's caches below the common application data folder: each folder level must exist.
constexpr const char* kCacheFolderParts[] = {"\\Tavosoft", "\\Tavo_Office", "\\System"};
constexpr const char* kCacheFiles[] = {"\\index", "\\fonts"};
constexpr unsigned long kCommonAppDataCapacity = 261;

constexpr const char* kScienceIndexFiles[] = {"\\logicalData", "\\logicalData_0", "\\logicalData_1",
                                              "\\logicalData_2"};

constexpr char kEnvironmentKey[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
constexpr char kPathValue[] = "Path";
constexpr char kEnvironmentParameter[] = "Environment";

constexpr char kWindowMetricsKey[] = "Control Panel\\Desktop\\WindowMetrics";
constexpr char kShellIconSizeValue[] = "Shell Icon Size";
// An icon size is a short decimal text; a longer value is not one this step can put back.
constexpr DWORD kIconSizeCapacity = 256;

// Whether a product value switches its link group on: "1", letter case aside.
bool LinkIsOn(const char* valueName)
{
    return _stricmp(ReadProductValue(valueName).c_str(), "1") == 0;
}

// Tells every top-level window that a setting changed (`parameter` null: no particular one). A
// hung window costs at most a second and is skipped, so a stuck program elsewhere on the
// machine cannot hold the run.
void BroadcastSettingChange(const char* parameter)
{
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(parameter), SMTO_ABORTIFHUNG,
                        1000, &answer);
}

enum class ValueRead { Text, Absent, Unusable };

// Reads the string value `name` of `key` whole, whatever its length: the size is asked first,
// and asked again should the value grow between the two calls (a few times; a value that keeps
// growing is Unusable). Absent only when the system says the value is not there; a value that is
// no string, or that cannot be read, is Unusable, so a caller never takes a value it could not
// see for a missing one and writes over it.
ValueRead ReadWholeText(HKEY key, const char* name, std::string& text)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD type = 0;
        DWORD size = 0;
        const LONG asked = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
        if (asked == ERROR_FILE_NOT_FOUND) return ValueRead::Absent;
        if (asked != ERROR_SUCCESS) return ValueRead::Unusable;
        if (type != REG_SZ && type != REG_EXPAND_SZ) return ValueRead::Unusable;
        // One byte more than stored, so a value kept without its terminating zero still ends.
        std::vector<char> data(static_cast<size_t>(size) + 1, '\0');
        DWORD filled = size;
        const LONG read =
            RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &filled);
        if (read == ERROR_MORE_DATA) continue;
        if (read == ERROR_FILE_NOT_FOUND) return ValueRead::Absent;
        if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return ValueRead::Unusable;
        text.assign(data.data(), strnlen(data.data(), filled));
        return ValueRead::Text;
    }
    return ValueRead::Unusable;
}

// Stores `text` with its terminating zero as a value of `type`.
bool WriteText(HKEY key, const char* name, DWORD type, const std::string& text)
{
    return RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

// The icon size as the shell keeps it: a REG_SZ decimal text that fits the step's 256 bytes.
// False when it is absent, of another type or longer: such a value is left exactly as it is.
bool ReadIconSize(HKEY key, std::string& text)
{
    char area[kIconSizeCapacity + 1] = {};
    DWORD size = kIconSizeCapacity;
    DWORD type = 0;
    const LONG read = RegQueryValueExA(key, kShellIconSizeValue, nullptr, &type, reinterpret_cast<BYTE*>(area), &size);
    if (read != ERROR_SUCCESS || type != REG_SZ) return false;
    text.assign(area, strnlen(area, size));
    return true;
}

}  // namespace

void PatchJob::UpdateDesktopIntegration()
{
    // Each step stands on its own: a link tool that cannot run leaves the caches and the search
    // path to be seen to all the same.
    RelinkDocumentTypes();
    DeleteSuiteCaches();
    ResetScienceImageIndex();
    AddMediaLibraryToPath();
}

bool PatchJob::RelinkDocumentTypes()
{
    // Only a patch that brings a new link tool has links to renew.
    if (!FileExists(context_.programFolder + kPayloadMiscTool)) return false;
    // The group's value is read just before its runs, as the tool itself may change the values.
    if (LinkIsOn(kRtfLinkedValue) && !RunLinkTool(kRtfLinkOptions, std::size(kRtfLinkOptions))) return false;
    if (LinkIsOn(kMsLinkedValue) && !RunLinkTool(kMsLinkOptions, std::size(kMsLinkOptions))) return false;
    return true;
}

bool PatchJob::RunLinkTool(const char* const* options, size_t count)
{
    // The install folder may hold blanks: the tool's path goes in double quotes.
    const std::string tool = "\"" + context_.installDir + kMiscTool + "\" ";
    for (size_t i = 0; i < count; ++i) {
        if (!RunAndWait(tool + options[i])) return false;
    }
    return true;
}

void PatchJob::DeleteSuiteCaches()
{
    char common[kCommonAppDataCapacity] = {};
    unsigned long capacity = sizeof common;
    if (!GetCommonAppDataFolder(common, capacity)) return;
    std::string folder = common;
    if (!FileExists(folder)) return;
    for (const char* part : kCacheFolderParts) {
        folder += part;
        if (!FileExists(folder)) return;
    }
    // A cache file that is not there has nothing to say in the log; only an attempted deletion
    // is written down.
    for (const char* name : kCacheFiles) {
        const std::string path = folder + name;
        if (!FileExists(path)) continue;
        const bool deleted = DeleteFileA(path.c_str()) != FALSE;
        WriteLog(context_, FormatText(deleted ? "Delete %s successfullly." : "Delete %s failed.", path.c_str()));
    }
}

void PatchJob::ResetScienceImageIndex()
{
    if (!FileExists(context_.programFolder + kPayloadScienceImages)) return;
    // The editor rebuilds its index from the new images when the files are gone; whether each
    // deletion worked is not the run's concern.
    for (const char* name : kScienceIndexFiles) {
        const std::string path = context_.installDir + kScienceImages + name;
        if (FileExists(path)) DeleteFileA(path.c_str());
    }
}

void PatchJob::AddMediaLibraryToPath()
{
    if (!FileExists(context_.programFolder + kPayloadMediaLibrary)) return;
    UniqueHKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kEnvironmentKey, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, key.put()) !=
        ERROR_SUCCESS) {
        return;
    }
    const std::string folder = context_.installDir + kMediaLibraryFolder;
    std::string path;
    switch (ReadWholeText(key.get(), kPathValue, path)) {
    case ValueRead::Absent:
        path = folder;
        break;
    case ValueRead::Unusable:
        // The machine's search path is never replaced by what could not be read.
        return;
    case ValueRead::Text:
        // Exact bytes: the same folder spelt in another case is another entry to this step.
        if (path.find(folder) != std::string::npos) return;
        // ';' is never the second byte of a GBK character, so the last byte tells.
        if (!path.empty() && path.back() != ';') path += ';';
        path += folder;
        break;
    }
    // Always REG_EXPAND_SZ: the other entries of the machine's Path may name %SystemRoot%.
    const bool written = WriteText(key.get(), kPathValue, REG_EXPAND_SZ, path);
    key.reset();
    if (written) BroadcastSettingChange(kEnvironmentParameter);
}

void PatchJob::RefreshShellIcons()
{
    if (!FileExists(context_.programFolder + kPayloadFileIcons)) return;
    std::string found;
    bool readable = false;
    {
        UniqueHKey key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kWindowMetricsKey, 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS) {
            return;
        }
        readable = ReadIconSize(key.get(), found);
    }
    // A size that cannot be read is not touched at all (above all not created): the shell is then
    // only told that the associations changed.
    if (readable) {
        // Raised and put back through one handle: a second open that failed would leave the size
        // raised for good.
        UniqueHKey key;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kWindowMetricsKey, 0, KEY_SET_VALUE, key.put()) != ERROR_SUCCESS) return;
        const int size = LeadingInteger<int>(found);
        // The shell rebuilds its icon cache only when the size changes: one up, then back. The
        // raised size is counted in 64 bits, so the largest size does not wrap to a negative one.
        if (WriteText(key.get(), kShellIconSizeValue, REG_SZ, FormatText("%lld", static_cast<long long>(size) + 1))) {
            BroadcastSettingChange(nullptr);
            WriteText(key.get(), kShellIconSizeValue, REG_SZ, FormatText("%d", size));
            BroadcastSettingChange(nullptr);
        }
    }
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}
