// The [jar] entry of a pack: the patch jar whose packages go into the suite's main jar.
#include "patch/steps/patch_job.h"

#include <cstdlib>
#include <cstring>

#include "common/suite/installed_suite.h"
#include "common/text/format.h"
#include "common/win/file_tree.h"
#include "common/win/processes.h"
#include "common/win/unique_resource.h"
#include "patch/java_tools.h"
#include "patch/messages.h"
#include "patch/patch_log.h"
#include "patch/run_context.h"
#include "patch/suite_processes.h"

namespace {

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// Removes the copy of the suite's jar when the step ends without having moved it over the jar, so
// that a failed or refused update leaves nothing of itself in the install folder.
class JarCopyOwner {
public:
    explicit JarCopyOwner(std::string& path) : path_(path) {}
    ~JarCopyOwner()
    {
        if (path_.empty()) return;
        SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path_.c_str());
        path_.clear();
    }
    JarCopyOwner(const JarCopyOwner&) = delete;
    JarCopyOwner& operator=(const JarCopyOwner&) = delete;

    // The copy has become the suite's jar: nothing is left to remove.
    void Committed() { path_.clear(); }

private:
    std::string& path_;
};

// The copies of the suite's jar are named after it: the jar's path, this mark, the process id in
// hex, a dash and a number ("Tavo_Office.jar.~tvp1a4-0"), so that the process a copy belongs to
// can be read back without doubt.
constexpr char kCopyMark[] = ".~tvp";

// Whether process `id` has ended, so that a copy it made is nobody's any more. This process counts
// as ended: it makes its one copy only after the sweep, so a copy with its id is a dead process's
// whose id it got again.
bool ProcessEnded(DWORD id)
{
    if (id == GetCurrentProcessId()) return true;
    UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, id));
    // A process that cannot be opened for lack of rights still runs; one that is not there fails
    // with an invalid parameter.
    if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;
    return WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0;
}

// Removes the copies of the suite's jar in the install folder `folder` that runs killed in the
// middle of the jar step left. A copy of a run that still goes on is its own business and stays.
void RemoveLeftoverCopies(const std::string& folder)
{
    const std::string prefix = std::string(kMainJar) + kCopyMark;
    WIN32_FIND_DATAA entry;
    UniqueFindHandle search(FindFirstFileA((folder + "\\" + prefix + "*").c_str(), &entry));
    if (!search) return;
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
        const std::string name = entry.cFileName;
        if (name.size() <= prefix.size() || _strnicmp(name.c_str(), prefix.c_str(), prefix.size()) != 0) continue;
        char* end = nullptr;
        const unsigned long id = std::strtoul(name.c_str() + prefix.size(), &end, 16);
        if (end == name.c_str() + prefix.size() || *end != '-') continue;
        if (!ProcessEnded(static_cast<DWORD>(id))) continue;
        const std::string path = folder + "\\" + name;
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
    } while (FindNextFileA(search.get(), &entry));
}

}  // namespace

bool PatchJob::ParseJarSection()
{
    jarName_ = patchIni_.GetFileString("jar", "name", "0");
    if (jarName_ == "0") {
        WriteLog(context_, "Parse jar section.");
        return false;
    }
    WriteLog(context_, FormatText("Parse jar section,name: %s ", jarName_.c_str()));
    jarTool_ = context_.javaHome + kRuntimeJarTool;
    if (!FileExists(jarTool_)) jarTool_ = context_.programFolder + kPackJarTool;
    if (!FileExists(jarTool_)) {
        WriteLog(context_, "jar.exe not found");
        ShowMessage(context_, 205);
        return false;
    }
    jarTool_ = "\"" + jarTool_ + "\"";
    return true;
}

bool PatchJob::BuildPackageArgs()
{
    // The fragments built for earlier entries stay when a later one is missing: the driver stops
    // the run then, before anything is touched.
    for (int i = 1; i <= packageCount_; ++i) {
        const std::string name = patchIni_.GetFileString("package", "name" + std::to_string(i), "0");
        if (name == "0") {
            WriteLog(context_, "Get jar package name from ini file failed!");
            return false;
        }
        packageArgs_.push_back(" -C " + Quoted(context_.programFolder) + " " + Quoted(name));
    }
    return true;
}

bool PatchJob::RunJarTool(const std::string& parameters)
{
    UniqueHandle process;
    if (!ShellStart(jarTool_, parameters, process)) {
        // The system's own text tells why the tool would not start; a second box would only repeat
        // that the step failed.
        ShowSystemError();
        WriteLog(context_, FormatText("!!Excute %s %s failed!", jarTool_.c_str(), parameters.c_str()));
        exitCode_ = 209;
        return false;
    }
    // A tool that ran and failed has left its archive (or the unpacked packages) incomplete, so its
    // exit code decides. A process the shell answered no handle for cannot be asked: it failed too.
    DWORD exitCode = 0;
    const bool ended = WaitForSingleObject(process.get(), INFINITE) == WAIT_OBJECT_0 &&
                       GetExitCodeProcess(process.get(), &exitCode);
    process.reset();
    if (!ended) {
        WriteLog(context_, FormatText("!!Excute %s %s failed!", jarTool_.c_str(), parameters.c_str()));
        return Stop(209);
    }
    if (exitCode != 0) {
        WriteLog(context_, FormatText("!!Excute %s %s failed! exit code %lu", jarTool_.c_str(), parameters.c_str(),
                                      static_cast<unsigned long>(exitCode)));
        return Stop(209);
    }
    return true;
}

bool PatchJob::ExtractPatchJar()
{
    // The tool is given no folder of its own: it unpacks into the current one.
    SetCurrentDirectoryA(context_.programFolder.c_str());
    const std::string path = context_.programFolder + "\\resource\\" + jarName_;
    if (!FileExists(path)) {
        WriteLog(context_, FormatText("!%s not found.", path.c_str()));
        return Stop(205);
    }
    const std::string parameters = FormatText(" xf %s", Quoted(path).c_str());
    if (!RunJarTool(parameters)) return false;
    WriteLog(context_, FormatText("Exceute %s %s successfully.", jarTool_.c_str(), parameters.c_str()));
    return true;
}

bool PatchJob::UpdateSuiteJar(const std::string& fragment)
{
    const std::string parameters = " uf " + Quoted(jarCopy_) + fragment;
    if (!RunJarTool(parameters)) return false;
    WriteLog(context_, FormatText("Excute %s %s successfully.", jarTool_.c_str(), parameters.c_str()));
    return true;
}

bool PatchJob::CopySuiteJar()
{
    const std::string jar = context_.installDir + "\\" + kMainJar;
    RemoveLeftoverCopies(context_.installDir);
    for (unsigned n = 0; n < 64; ++n) {
        const std::string copy =
            FormatText("%s%s%lx-%u", jar.c_str(), kCopyMark, static_cast<unsigned long>(GetCurrentProcessId()), n);
        // The copy refuses to overwrite: a name that is taken is not this run's to reuse.
        if (CopyFileA(jar.c_str(), copy.c_str(), TRUE)) {
            jarCopy_ = copy;
            // The copy takes the jar's attributes; a read-only copy could be neither updated nor
            // removed.
            SetFileAttributesA(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
            return true;
        }
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
        // What a copy that broke off (a full disk) left is this run's.
        DeleteFileA(copy.c_str());
        WriteLog(context_, FormatText("!!Copy %s to %s failed! error code %lu", jar.c_str(), copy.c_str(),
                                      static_cast<unsigned long>(error)));
        return false;
    }
    WriteLog(context_, FormatText("!!Copy %s failed! no free name beside it", jar.c_str()));
    return false;
}

bool PatchJob::ReplaceSuiteJar()
{
    const std::string jar = context_.installDir + "\\" + kMainJar;
    // A read-only jar is replaced, as the resource step replaces read-only files; it gets its
    // attribute back when it stays.
    const DWORD attributes = GetFileAttributesA(jar.c_str());
    const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly) SetFileAttributesA(jar.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (!MoveFileExA(jarCopy_.c_str(), jar.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        if (readOnly) SetFileAttributesA(jar.c_str(), attributes);
        WriteLog(context_, FormatText("!!Move %s to %s failed! error code %lu", jarCopy_.c_str(), jar.c_str(),
                                      static_cast<unsigned long>(error)));
        return false;
    }
    WriteLog(context_, FormatText("Move %s to %s successfully.", jarCopy_.c_str(), jar.c_str()));
    return true;
}

bool PatchJob::UpdateJarPackages()
{
    if (!ExtractPatchJar()) return false;
    progress_ += 20;
    PostProgress(progress_);
    if (packageArgs_.empty()) return true;
    const int step = (100 - progress_) / static_cast<int>(packageArgs_.size());

    // The packages go into a copy, so that a tool that fails, a suite started in between or a run
    // killed half way leaves the suite's jar as it was: it is wholly old or wholly new.
    if (!CopySuiteJar()) return Stop(209);
    JarCopyOwner copy(jarCopy_);
    for (const std::string& fragment : packageArgs_) {
        if (SuiteRuns(context_) && context_.silentMode == 0) return Stop(102);
        if (!UpdateSuiteJar(fragment)) return false;
        progress_ += step;
        PostProgress(progress_);
    }
    if (!ReplaceSuiteJar()) return Stop(209);
    copy.Committed();
    return true;
}
