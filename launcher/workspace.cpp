#include "launcher/workspace.h"

#include <windows.h>

#include "common/suite/installed_suite.h"
#include "common/win/file_tree.h"
#include "common/win/unique_resource.h"
#include "launcher/launch_context.h"
#include "launcher/launch_rules.h"
#include "launcher/launcher_log.h"
#include "launcher/private_folder.h"

namespace {

// The area the TEMP value is read into, terminating zero included.
constexpr DWORD kTempArea = 260;

std::string ErrorEntry(const char* format, const std::string& path, DWORD error)
{
    // The entry texts end in a bare line feed of their own, before the writer's CR LF.
    std::string text = format;
    const size_t place = text.find("%s");
    text.replace(place, 2, path);
    const size_t number = text.find("%d");
    text.replace(number, 2, std::to_string(static_cast<long>(error)));
    return text;
}

// Creates a new working folder below `tempFolder`; false when every number drawn was taken or
// the folder could not be made.
bool CreateWorkFolder(LaunchContext& launchContext, uint32_t seed)
{
    FolderNumberDraw draw(seed);
    for (int attempt = 0; attempt < kWorkFolderDraws; ++attempt) {
        const std::string candidate = WorkFolderPath(launchContext.tempFolder, draw.Next());
        DWORD error = 0;
        if (CreatePrivateFolder(candidate, error)) {
            launchContext.workFolder = candidate;
            WriteLog(launchContext, "Patch random extracting path: " + candidate);
            return true;
        }
        // A name someone else made (an earlier run, or a planted folder) is left alone; any
        // other failure would only repeat with the next name.
        if (error != ERROR_ALREADY_EXISTS) {
            WriteLog(launchContext, "Patch random extracting path: " + candidate);
            break;
        }
    }
    WriteLog(launchContext, "Error:Greate Patch Random Temp Path failed!");
    return false;
}

}  // namespace

bool ReadTempVariable(std::string& value)
{
    value.clear();
    // Read as the system keeps it and converted to the ANSI code page here, as the ANSI call does
    // on NT: some systems' ANSI call cuts a double-byte value to its length in characters.
    wchar_t wide[kTempArea] = {};
    const DWORD characters = GetEnvironmentVariableW(L"TEMP", wide, kTempArea);
    // A value that does not fit answers its size instead: it is as good as missing.
    if (characters == 0 || characters >= kTempArea) return false;
    char area[kTempArea] = {};
    const int length = WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(characters), area, kTempArea - 1,
                                           nullptr, nullptr);
    // 260 bytes or more do not fit the area with its terminating zero.
    if (length <= 0) return false;
    value.assign(area, static_cast<size_t>(length));
    return true;
}

bool PrepareWorkspace(LaunchContext& launchContext, uint32_t seed)
{
    std::string temp;
    if (!ReadTempVariable(temp)) {
        WriteLog(launchContext, "Error:Can not get user temp path!");
        return false;
    }
    WriteLog(launchContext, "User temp path: " + temp);
    launchContext.tempFolder = temp;
    if (!FileExists(temp) && !CreateDirectoryA(temp.c_str(), nullptr)) {
        WriteLog(launchContext, "Error: user temp path does not exists, but create failed!");
        return false;
    }
    if (!CreateWorkFolder(launchContext, seed)) return false;
    launchContext.dialogTextPath = launchContext.workFolder + "\\DialogText.ini";
    launchContext.extractorPath = launchContext.workFolder + "\\UnRAR.exe";
    return true;
}

uint64_t SpaceNeeded(const LaunchContext& launchContext, const std::string& commandLine)
{
    const std::string executable = ExecutablePathFromCommandLine(commandLine);
    const char* failure = nullptr;
    DWORD error = 0;
    DWORD size = 0;
    UniqueHandle file(CreateFileA(executable.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        error = GetLastError();
        failure = "CreateFile %s failed with error %d\n";
    } else {
        size = GetFileSize(file.get(), nullptr);
        if (size == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) {
            error = GetLastError();
            failure = "Get file %s size failed with error %d\n";
        } else if (!file.close()) {
            error = GetLastError();
            failure = "File %s CloseHandle failed with error %d\n";
        }
    }
    if (failure != nullptr) {
        RemoveUpgradeMarker(launchContext);
        WriteLog(launchContext, ErrorEntry(failure, executable, error));
        return 0;
    }
    const uint64_t need = static_cast<uint64_t>(size) * 3;
    WriteLog(launchContext, SpaceNeedText(executable, size, need));
    return need;
}

bool HasRoomFor(const LaunchContext& launchContext, uint64_t need)
{
    ULARGE_INTEGER available = {};
    uint64_t freeBytes = 0;
    if (GetDiskFreeSpaceExA(launchContext.workFolder.c_str(), &available, nullptr, nullptr)) {
        freeBytes = available.QuadPart;
    } else {
        WriteLog(launchContext, "get disk free space error!");
    }
    WriteLog(launchContext, FreeSpaceText(freeBytes));
    if (freeBytes >= need) return true;
    WriteLog(launchContext, "Not enough free disk space to extract patch files, failed!");
    return false;
}

bool RemoveUpgradeMarker(const LaunchContext& launchContext)
{
    const std::string marker = launchContext.installDir + kUpgradeMarker;
    if (!FileExists(marker)) return true;
    if (DeleteFileA(marker.c_str())) return true;
    WriteLog(launchContext, "Delete OnUpgrade.ini file failed during unzipping patch!");
    return false;
}

bool DeleteFolderTree(const std::string& folder)
{
    std::string failedEntry;
    // Attributes are left as they are: the launcher removes only what it wrote itself.
    return DeleteFolderContents(folder, [](const std::string&) {}, failedEntry);
}

void RemoveWorkFolder(const LaunchContext& launchContext)
{
    SetCurrentDirectoryA(launchContext.tempFolder.c_str());
    // The extractor's file stays in use for a moment after its process has ended; a few short
    // retries let that pass without waiting on anything that stays locked.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (DeleteFolderTree(launchContext.workFolder) && RemoveDirectoryA(launchContext.workFolder.c_str())) return;
        if (GetFileAttributesA(launchContext.workFolder.c_str()) == INVALID_FILE_ATTRIBUTES) return;
        Sleep(50);
    }
}
