// The jar step of a patch run on the Wine machine: the patch jar unpacked into the pack folder and
// its packages put into the suite's main jar by the test installation's jar tool (the host's JDK
// through the forwarding jar.exe), with a window of the test standing in for the dialog and the
// user robot answering the boxes. The jars are made at build time by the host's jar tool. Every
// check of the suite's jar compares its entry list and the bytes of every entry, read back with the
// real tool: after every run, a failed or killed one included, the jar is wholly old or wholly new.
#include <gtest/gtest.h>

#include <windows.h>

#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "common/suite/installed_suite.h"
#include "common/win/unique_resource.h"
#include "patch/steps/patch_job.h"
#include "tests/support/child_process.h"
#include "tests/support/host_paths.h"
#include "tests/support/named_process.h"
#include "tests/support/pack_stage.h"
#include "tests/support/patch_pack.h"
#include "tests/support/stand_in_dialog.h"
#include "tests/support/suite_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/user_robot.h"
#include "tests/support/zip_entries.h"

namespace {

constexpr char kPatchJar[] = "Tavo_patch.jar";
// The patch jar brings these packages and a newer com/b, which no test lists.
const std::vector<std::string> kThreePackages = {"com/a", "org/c", "help viewer"};
const std::vector<DWORD> kDriverPauses = {200, 200, 200, 200};

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

SuiteOptions WithJavaTools()
{
    SuiteOptions options;
    options.javaTools = true;
    return options;
}

std::string SuiteJar(const std::string& installDir)
{
    return installDir + "\\" + kMainJar;
}

// The jar tool as the step names it in its log lines: the suite runtime's, in double quotes.
std::string LoggedTool(const std::string& installDir)
{
    return Quoted(installDir + "\\Jre\\bin\\jar.exe");
}

// The jar tools (jar.exe) a process starts, in the order they were first seen, each held open so
// that its end can be told and its id goes to no other process meanwhile.
class ToolRuns {
public:
    // With `endOnExit`, a tool that still runs when the object goes is ended: one that Wine was
    // creating when its Patch was killed can hang before its first instruction, holding the test's
    // output open for ever.
    ToolRuns(DWORD parent, bool endOnExit) : parent_(parent), endOnExit_(endOnExit) {}
    ~ToolRuns()
    {
        if (!endOnExit_) return;
        Look();
        for (const UniqueHandle& tool : tools_) {
            if (WaitForSingleObject(tool.get(), 0) == WAIT_TIMEOUT) TerminateProcess(tool.get(), 1);
        }
    }
    ToolRuns(const ToolRuns&) = delete;
    ToolRuns& operator=(const ToolRuns&) = delete;

    // Looks for tools started since the last look; answers how many were seen so far.
    size_t Look()
    {
        UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        if (!snapshot) return tools_.size();
        PROCESSENTRY32 entry = {};
        entry.dwSize = sizeof entry;
        for (BOOL more = Process32First(snapshot.get(), &entry); more; more = Process32Next(snapshot.get(), &entry)) {
            if (entry.th32ParentProcessID != parent_ || _stricmp(entry.szExeFile, "jar.exe") != 0) continue;
            if (std::find(ids_.begin(), ids_.end(), entry.th32ProcessID) != ids_.end()) continue;
            UniqueHandle tool(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, entry.th32ProcessID));
            if (!tool) continue;  // ended before it could be held: seen again never
            ids_.push_back(entry.th32ProcessID);
            tools_.push_back(std::move(tool));
        }
        return tools_.size();
    }

    // Whether the `index`th tool seen (0: the first) still runs.
    bool Running(size_t index) const { return WaitForSingleObject(tools_[index].get(), 0) == WAIT_TIMEOUT; }

    // Waits until every tool, those not seen yet included, has ended; false when one still runs
    // after `timeoutMs`.
    bool WaitForAll(DWORD timeoutMs)
    {
        Look();
        const DWORD start = GetTickCount();
        for (size_t i = 0; i < tools_.size(); ++i) {
            const DWORD spent = GetTickCount() - start;
            if (spent >= timeoutMs || WaitForSingleObject(tools_[i].get(), timeoutMs - spent) != WAIT_OBJECT_0) {
                return false;
            }
        }
        return true;
    }

private:
    DWORD parent_;
    bool endOnExit_;
    std::vector<DWORD> ids_;
    std::vector<UniqueHandle> tools_;
};

// Plays the user who starts the suite while the jar step runs: as soon as this process has
// started its `run`th jar tool (1: the unpacking, 2: the first package ...), a process named
// Tavo_Writer.exe starts, while that tool still runs.
class SuiteStartedDuringTool {
public:
    explicit SuiteStartedDuringTool(size_t run) : run_(run), stop_(CreateEventA(nullptr, TRUE, FALSE, nullptr))
    {
        thread_.reset(CreateThread(nullptr, 0, Watch, this, 0, nullptr));
    }
    // The suite's process ends with the object.
    ~SuiteStartedDuringTool() { Stop(); }
    SuiteStartedDuringTool(const SuiteStartedDuringTool&) = delete;
    SuiteStartedDuringTool& operator=(const SuiteStartedDuringTool&) = delete;

    // Stops watching.
    void Stop()
    {
        SetEvent(stop_.get());
        if (thread_) WaitForSingleObject(thread_.get(), INFINITE);
        thread_.reset();
    }
    // Whether the suite started while the tool ran; known after Stop.
    bool startedDuringTool() const { return startedDuringTool_; }

private:
    static DWORD WINAPI Watch(void* self)
    {
        auto& user = *static_cast<SuiteStartedDuringTool*>(self);
        ToolRuns tools(GetCurrentProcessId(), false);
        while (WaitForSingleObject(user.stop_.get(), 1) == WAIT_TIMEOUT) {
            if (tools.Look() < user.run_) continue;
            user.suite_ = std::make_unique<NamedProcess>(user.folder_, "Tavo_Writer.exe",
                                                         WindowsPathOfHostFile(CHILD_PROGRAM_EXE));
            user.startedDuringTool_ = user.suite_->running() && tools.Running(user.run_ - 1);
            break;
        }
        return 0;
    }

    TempFolder folder_;
    size_t run_;
    UniqueHandle stop_;
    UniqueHandle thread_;
    std::unique_ptr<NamedProcess> suite_;
    bool startedDuringTool_ = false;
};

// The install folder's names as a run that leaves nothing of its own behind ends with: those from
// before, and the log.
std::vector<std::string> CleanAfterARun(std::vector<std::string> before)
{
    if (std::find(before.begin(), before.end(), "patchlog.txt") == before.end()) before.push_back("patchlog.txt");
    std::sort(before.begin(), before.end());
    return before;
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// --- jars as their entries ---------------------------------------------------------------------

// Runs the build's jar forwarder (the same program as the installation's jar.exe) with
// `parameters` in `folder`; its exit code, or -1 when it did not end within a minute.
int RunJarTool(const std::string& parameters, const std::string& folder)
{
    ChildProcess tool(Quoted(WindowsPathOfHostFile(HOST_JAR_TOOL)) + parameters, false, folder);
    return tool.Wait(60000);
}

// A jar as its entries: the names of its central directory and the bytes of every file as the jar
// tool unpacks them.
struct JarContent {
    std::vector<std::string> names;
    std::map<std::string, std::string> files;  // by Windows path ("com\\a\\Alpha.txt")
    bool operator==(const JarContent& other) const { return names == other.names && files == other.files; }
};

void PrintTo(const JarContent& jar, std::ostream* out)
{
    *out << jar.names.size() << " entries:";
    for (const std::string& name : jar.names) *out << " [" << name << "]";
    *out << "; " << jar.files.size() << " files:";
    for (const auto& file : jar.files) {
        *out << " [" << file.first << "] " << file.second.size() << " bytes \"" << file.second.substr(0, 40) << "\"";
    }
}

JarContent ReadJar(const std::string& jar)
{
    JarContent content;
    content.names = ZipEntryNames(ReadFileBytes(jar));
    TempFolder unpacked;
    if (RunJarTool(" xf " + Quoted(jar), unpacked.path()) != 0) return content;
    content.files = FilesBelow(unpacked.path());
    return content;
}

// What a complete update of `suite` with the `packages` of `patch` holds: the patch jar's entries
// below each package join the suite jar's or replace those of the same name; the others stay.
JarContent Updated(const JarContent& suite, const JarContent& patch, const std::vector<std::string>& packages)
{
    JarContent expected = suite;
    for (const std::string& package : packages) {
        const std::string prefix = package + "/";
        for (const std::string& name : patch.names) {
            const bool below = name.compare(0, prefix.size(), prefix) == 0;
            if (below && std::find(expected.names.begin(), expected.names.end(), name) == expected.names.end()) {
                expected.names.push_back(name);
            }
        }
        std::string folder = prefix;
        std::replace(folder.begin(), folder.end(), '/', '\\');
        for (const auto& file : patch.files) {
            if (file.first.compare(0, folder.size(), folder) == 0) expected.files[file.first] = file.second;
        }
    }
    std::sort(expected.names.begin(), expected.names.end());
    return expected;
}

// The build's jars, their bytes and their entries, read once.
struct BuiltJar {
    std::string path;  // Windows path
    std::string bytes;
    JarContent content;
};

BuiltJar LoadJar(const char* hostPath)
{
    BuiltJar jar;
    jar.path = WindowsPathOfHostFile(hostPath);
    jar.bytes = ReadFileBytes(jar.path);
    jar.content = ReadJar(jar.path);
    return jar;
}

const BuiltJar& SuiteJarAsBuilt()
{
    static const BuiltJar jar = LoadJar(SUITE_JAR);
    return jar;
}

const BuiltJar& LargeSuiteJarAsBuilt()
{
    static const BuiltJar jar = LoadJar(LARGE_SUITE_JAR);
    return jar;
}

const BuiltJar& PatchJarAsBuilt()
{
    static const BuiltJar jar = LoadJar(PATCH_JAR);
    return jar;
}

// --- descriptors and stages --------------------------------------------------------------------

struct JarEntries {
    std::vector<std::string> names;  // name1, name2 ...; "" leaves that key out
    bool packageSection = true;      // false: no [package] section at all
    int count = -1;                  // [package] count; -1: the number of names
};

// A resource pack's descriptor naming the patch jar and the packages, with `resources` resource
// entries (resource<n>=r<n>.txt to TARGETDIR).
std::string JarDescriptor(const JarEntries& entries, int resources = 0)
{
    std::string text =
        "[version]\r\nallowed_version=6.1.0305.131ZH\r\nnew_tvo_version=0\r\njava_version=1.5.0_04\r\n"
        "[resource]\r\nresource_num=" + std::to_string(resources) + "\r\n";
    for (int i = 1; i <= resources; ++i) {
        text += "resource" + std::to_string(i) + "=r" + std::to_string(i) + ".txt\r\npath" + std::to_string(i) +
                "=TARGETDIR\r\n";
    }
    text += "[delfile]\r\ndelfile_num=0\r\n[jar]\r\nname=" + std::string(kPatchJar) + "\r\n";
    if (!entries.packageSection) return text;
    const int count = entries.count < 0 ? static_cast<int>(entries.names.size()) : entries.count;
    text += "[package]\r\ncount=" + std::to_string(count) + "\r\n";
    for (size_t i = 0; i < entries.names.size(); ++i) {
        if (!entries.names[i].empty()) text += "name" + std::to_string(i + 1) + "=" + entries.names[i] + "\r\n";
    }
    return text;
}

// The argument fragment of a package as the tool gets it.
std::string Fragment(const std::string& programFolder, const std::string& package)
{
    return " -C " + Quoted(programFolder) + " " + Quoted(package);
}

std::vector<std::string> Fragments(const std::string& programFolder, const std::vector<std::string>& packages)
{
    std::vector<std::string> fragments;
    for (const std::string& package : packages) fragments.push_back(Fragment(programFolder, package));
    return fragments;
}

enum class PatchJarState { Built, Missing, NoArchive };

// A stage whose suite has the Java tools and the built suite jar, with the patch jar in the pack.
std::unique_ptr<PackStage> JarStage(const std::string& descriptor, PatchJarState patchJar = PatchJarState::Built)
{
    auto stage = std::make_unique<PackStage>(descriptor, WithJavaTools());
    WriteFileBytes(SuiteJar(stage->installDir()), SuiteJarAsBuilt().bytes);
    if (patchJar == PatchJarState::Built) WriteFileBytes(stage->Resource(kPatchJar), PatchJarAsBuilt().bytes);
    if (patchJar == PatchJarState::NoArchive) WriteFileBytes(stage->Resource(kPatchJar), "no archive at all");
    return stage;
}

// The argument fragments of the packages the log records as put into a copy of the suite's jar
// beside it, in order (the line starts a log entry: a failure line does not count).
std::vector<std::string> LoggedUpdates(const std::string& log, const std::string& installDir)
{
    const std::string head = "\r\nExcute " + LoggedTool(installDir) + "  uf \"" + SuiteJar(installDir) + ".~tvp";
    const std::string tail = " successfully.\r\n";
    std::vector<std::string> fragments;
    for (size_t at = log.find(head); at != std::string::npos; at = log.find(head, at + 1)) {
        const size_t end = log.find("\r\n", at + 2);
        const std::string line = log.substr(at + head.size(), end + 2 - at - head.size());
        const size_t quote = line.find('"');
        if (quote == std::string::npos || line.size() < quote + tail.size() ||
            line.compare(line.size() - tail.size(), tail.size(), tail) != 0) {
            fragments.push_back("a line not of the update's form: " + line);
            continue;
        }
        fragments.push_back(line.substr(quote + 1, line.size() - tail.size() - quote - 1));
    }
    return fragments;
}

std::string ExtractionLine(const PackStage& stage)
{
    return "\r\nExceute " + LoggedTool(stage.installDir()) + "  xf " + Quoted(stage.Resource(kPatchJar)) +
           " successfully.\r\n";
}

class JarStepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(SuiteJarAsBuilt().content.names.empty()) << "the built suite jar cannot be read";
        ASSERT_FALSE(PatchJarAsBuilt().content.files.empty()) << "the built patch jar cannot be read";
        char folder[MAX_PATH] = {};
        GetCurrentDirectoryA(MAX_PATH, folder);
        home_ = folder;
    }

    // Runs the driver on a worker thread, as Patch does, with a window of the test's thread as the
    // dialog: the boxes of the run come up on the worker, so that they cannot take the progress
    // messages out of the window's queue. The progress lands in `progress`. The step leaves the
    // pack folder current, which the stage is to remove: the test's own folder becomes current
    // again.
    bool Apply(PatchJob& job, std::vector<int>& progress)
    {
        StandInDialog dialog(kTestCaption);
        WorkerRun run{&job, dialog.get(), false};
        UniqueHandle worker(CreateThread(nullptr, 0, ApplyOnWorker, &run, 0, nullptr));
        EXPECT_TRUE(worker.valid());
        if (!worker) return false;
        EXPECT_TRUE(dialog.RunUntilQuit(120000)) << "the run did not end within two minutes";
        WaitForSingleObject(worker.get(), INFINITE);
        dialog.Drain();
        progress = dialog.progress;
        SetCurrentDirectoryA(home_.c_str());
        return run.applied;
    }

    struct WorkerRun {
        PatchJob* job;
        HWND dialog;
        bool applied;
    };
    // Ends like Patch's workers: WM_QUIT to the dialog once the run is over.
    static DWORD WINAPI ApplyOnWorker(void* parameter)
    {
        auto& run = *static_cast<WorkerRun*>(parameter);
        run.applied = run.job->Apply(run.dialog);
        PostMessageA(run.dialog, WM_QUIT, 0, 0);
        return 0;
    }

    // The boxes shown since `before`, once at least `expected` of them are there (or 5 s passed).
    std::vector<SeenBox> BoxesSince(size_t before, size_t expected)
    {
        robot_.WaitForBoxes(before + expected, 5000);
        std::vector<SeenBox> seen = robot_.Seen();
        return std::vector<SeenBox>(seen.begin() + static_cast<std::ptrdiff_t>(before), seen.end());
    }

    std::string home_;
    UserRobot robot_{OwnProcessBoxes(WindowsPathOfHostFile(TEST_PICTURES_DIR))};
};

// --- the package list --------------------------------------------------------------------------

TEST_F(JarStepTest, EachListedPackageBecomesOneToolArgumentInListOrder)
{
    // "帮助 文件" in GBK: a name with a blank and double-byte characters goes as it stands.
    const std::string gbkName = "\xb0\xef\xd6\xfa \xce\xc4\xbc\xfe";
    struct Case {
        const char* what;
        JarEntries entries;
        bool built;
        std::vector<std::string> packages;  // the fragments' packages afterwards
    } cases[] = {
        {"three names, one with a blank", {kThreePackages}, true, kThreePackages},
        {"a GBK name with a blank", {{gbkName, "com/a"}}, true, {gbkName, "com/a"}},
        {"count 0", {{"com/a"}, true, 0}, true, {}},
        {"no [package] section", {{}, false}, true, {}},
        {"name2 missing", {{"com/a", "", "help viewer"}}, false, {"com/a"}},
        {"name2 is 0", {{"com/a", "0", "help viewer"}}, false, {"com/a"}},
        // The count is bounded by the entries present: no lookup for names that cannot be there.
        {"a count beyond the last name", {{"com/a", "org/c"}, true, 5}, true, {"com/a", "org/c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PackStage stage(JarDescriptor(c.entries));
        PatchJob job(stage.context());
        EXPECT_EQ(job.BuildPackageArgs(), c.built);
        EXPECT_EQ(job.packageArgs(), Fragments(stage.folder(), c.packages));
        EXPECT_EQ(stage.Log().find("Get jar package name from ini file failed!\r\n") != std::string::npos, !c.built);
    }
    EXPECT_TRUE(robot_.Seen().empty());
}

TEST_F(JarStepTest, AMissingPackageNameStops208BeforeAnyFileIsTouched)
{
    auto stage = JarStage(JarDescriptor({{"com/a", "", "help viewer"}}, 1));
    ASSERT_TRUE(stage->AddResource("r1.txt", "resource"));
    const std::vector<std::string> installBefore = FolderNames(stage->installDir());
    RecordedPauses pauses;
    PatchJob job(stage->context());
    std::vector<int> progress;
    EXPECT_FALSE(Apply(job, progress));
    EXPECT_EQ(job.exitCode(), 208);
    EXPECT_EQ(progress, std::vector<int>{15});

    const auto boxes = BoxesSince(0, 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, StageText(208));
    EXPECT_EQ(boxes[0].icon, BoxIcon::Error);
    // Neither the resource nor the jar was touched, and nothing was unpacked.
    EXPECT_TRUE(ReadFileBytes(SuiteJar(stage->installDir())) == SuiteJarAsBuilt().bytes);
    EXPECT_EQ(FolderNames(stage->installDir()), CleanAfterARun(installBefore));
    EXPECT_EQ(FolderNames(stage->folder()), (std::vector<std::string>{"patch.ini", "resource"}));
    EXPECT_NE(stage->Log().find("Get jar package name from ini file failed!\r\n"), std::string::npos);
}

// --- runs that succeed -------------------------------------------------------------------------

TEST_F(JarStepTest, TheListedPackagesJoinOrReplaceTheirEntriesAndNothingElseChanges)
{
    // What the cases rely on: the patch jar changes the suite jar, and it carries a com/b that must
    // stay out because no case lists it.
    const JarContent& suite = SuiteJarAsBuilt().content;
    const JarContent& patch = PatchJarAsBuilt().content;
    ASSERT_FALSE(Updated(suite, patch, kThreePackages) == suite);
    ASSERT_EQ(suite.files.count("com\\b\\Gamma.txt"), 1u);
    ASSERT_NE(patch.files.at("com\\b\\Gamma.txt"), suite.files.at("com\\b\\Gamma.txt"));

    struct Case {
        const char* what;
        JarEntries entries;
        std::vector<int> progress;
    } cases[] = {
        {"three packages from 45: 65 after the unpacking, then 11 each", {kThreePackages},
         {15, 30, 45, 65, 76, 87, 98, 100}},
        {"no [package] section: the unpacking only", {{}, false}, {15, 30, 45, 65, 100}},
        {"two packages: 17 each, the remainder dropped", {{"org/c", "help viewer"}}, {15, 30, 45, 65, 82, 99, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto stage = JarStage(JarDescriptor(c.entries));
        const std::string jar = SuiteJar(stage->installDir());
        const std::vector<std::string> installBefore = FolderNames(stage->installDir());
        RecordedPauses pauses;
        PatchJob job(stage->context());
        std::vector<int> progress;
        ASSERT_TRUE(Apply(job, progress));
        EXPECT_EQ(job.exitCode(), 0);
        EXPECT_EQ(progress, c.progress);
        EXPECT_EQ(pauses.lengths(), kDriverPauses);

        EXPECT_EQ(ReadJar(jar), Updated(suite, patch, c.entries.names));
        if (c.entries.names.empty()) {
            EXPECT_TRUE(ReadFileBytes(jar) == SuiteJarAsBuilt().bytes) << "the jar was rewritten";
        }
        // The patch jar lies unpacked in the pack folder, whatever was listed.
        EXPECT_EQ(ReadFileBytes(stage->folder() + "\\com\\b\\Gamma.txt"), patch.files.at("com\\b\\Gamma.txt"));
        EXPECT_EQ(ReadFileBytes(stage->folder() + "\\help viewer\\index.html"),
                  patch.files.at("help viewer\\index.html"));
        // No copy, and no temporary of the tool, is left beside the jar.
        EXPECT_EQ(FolderNames(stage->installDir()), CleanAfterARun(installBefore));

        const std::string log = stage->Log();
        EXPECT_EQ(Count(log, ExtractionLine(*stage)), 1u);
        const std::vector<std::string> fragments = Fragments(stage->folder(), c.entries.names);
        EXPECT_EQ(job.packageArgs(), fragments);
        EXPECT_EQ(LoggedUpdates(log, stage->installDir()), fragments);
        EXPECT_EQ(Count(log, "failed"), 0u);
    }
    EXPECT_TRUE(robot_.Seen().empty());
}

// --- runs that fail ----------------------------------------------------------------------------

TEST_F(JarStepTest, AFailedStepStopsTheRunAndLeavesTheSuiteJarAsItWas)
{
    // The jar tool of a runtime that is there but is no program.
    TempFolder brokenRuntime;
    ASSERT_TRUE(CreateFolders(brokenRuntime / "bin"));
    ASSERT_TRUE(WriteFileBytes(brokenRuntime / "bin\\jar.exe", "no program at all"));
    const std::string missingPackage = "net/none";

    struct Case {
        const char* what;
        std::vector<std::string> packages;
        PatchJarState patchJar;
        bool toolStarts;
        int exitCode;
        std::vector<int> progress;
        int message;  // the code of the one box; 0: the system's error box
        size_t updatesLogged;
        // The log entry of the failure.
        std::string (*failure)(const PackStage& stage, const std::string& tool);
    } cases[] = {
        {"the patch jar is missing", kThreePackages, PatchJarState::Missing, true, 205, {15, 30, 45}, 205, 0,
         [](const PackStage& stage, const std::string&) {
             return "\r\n!" + stage.Resource(kPatchJar) + " not found.\r\n";
         }},
        {"the patch jar is no archive", kThreePackages, PatchJarState::NoArchive, true, 209, {15, 30, 45}, 209, 0,
         [](const PackStage& stage, const std::string& tool) {
             return "\r\n!!Excute " + tool + "  xf " + Quoted(stage.Resource(kPatchJar)) + " failed! exit code 1\r\n";
         }},
        {"the patch jar lacks the second package", {"com/a", missingPackage, "help viewer"}, PatchJarState::Built,
         true, 209, {15, 30, 45, 65, 76}, 209, 1,
         [](const PackStage& stage, const std::string&) {
             return "\"" + Fragment(stage.folder(), "net/none") + " failed! exit code 1\r\n";
         }},
        {"the jar tool cannot be started", kThreePackages, PatchJarState::Built, false, 209, {15, 30, 45}, 0, 0,
         [](const PackStage& stage, const std::string& tool) {
             return "\r\n!!Excute " + tool + "  xf " + Quoted(stage.Resource(kPatchJar)) + " failed!\r\n";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto stage = JarStage(JarDescriptor({c.packages}), c.patchJar);
        if (!c.toolStarts) stage->context().javaHome = brokenRuntime.path();
        const std::string tool = Quoted(stage->context().javaHome + "\\bin\\jar.exe");
        const std::vector<std::string> installBefore = FolderNames(stage->installDir());
        const size_t boxesBefore = robot_.Seen().size();
        RecordedPauses pauses;
        PatchJob job(stage->context());
        std::vector<int> progress;
        EXPECT_FALSE(Apply(job, progress));
        EXPECT_EQ(job.exitCode(), c.exitCode);
        EXPECT_EQ(progress, c.progress);

        const auto boxes = BoxesSince(boxesBefore, 1);
        ASSERT_EQ(boxes.size(), 1u);
        if (c.message != 0) {
            EXPECT_EQ(boxes[0].text, StageText(c.message));
            EXPECT_EQ(boxes[0].icon, BoxIcon::Error);
        } else {
            EXPECT_EQ(boxes[0].caption, "Error");
            EXPECT_EQ(boxes[0].icon, BoxIcon::Information);
        }
        EXPECT_TRUE(ReadFileBytes(SuiteJar(stage->installDir())) == SuiteJarAsBuilt().bytes) << "the jar changed";
        EXPECT_EQ(FolderNames(stage->installDir()), CleanAfterARun(installBefore));
        const std::string log = stage->Log();
        EXPECT_EQ(Count(log, c.failure(*stage, tool)), 1u) << log;
        // The packages before the failing one went into the copy, which is gone with them.
        const std::vector<std::string> before(c.packages.begin(),
                                              c.packages.begin() + static_cast<std::ptrdiff_t>(c.updatesLogged));
        EXPECT_EQ(LoggedUpdates(log, stage->installDir()), Fragments(stage->folder(), before));
        EXPECT_EQ(Count(log, "\r\nMove "), 0u);
    }
}

// --- the suite started in the middle of the step ----------------------------------------------

TEST_F(JarStepTest, TheSuiteStartedBetweenTwoPackagesStopsAConfirmedRunOnly)
{
    struct Case {
        const char* what;
        int silentMode;
        bool applied;
        int exitCode;
        std::vector<int> progress;
        size_t updates;  // the packages that went into the copy
    } cases[] = {
        {"confirmed: 102 before the second package", 0, false, 102, {15, 30, 45, 65, 76}, 1},
        {"unattended: every package goes in", 1, true, 0, {15, 30, 45, 65, 76, 87, 98, 100}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto stage = JarStage(JarDescriptor({kThreePackages}));
        stage->context().silentMode = c.silentMode;
        const std::string jar = SuiteJar(stage->installDir());
        const std::vector<std::string> installBefore = FolderNames(stage->installDir());
        const size_t boxesBefore = robot_.Seen().size();
        RecordedPauses pauses;
        PatchJob job(stage->context());
        std::vector<int> progress;
        bool applied = false;
        {
            SuiteStartedDuringTool user(2);  // while the first package goes in
            applied = Apply(job, progress);
            user.Stop();
            ASSERT_TRUE(user.startedDuringTool()) << "the suite did not start while the first package went in";
        }
        EXPECT_EQ(applied, c.applied);
        EXPECT_EQ(job.exitCode(), c.exitCode);
        EXPECT_EQ(progress, c.progress);

        const std::vector<std::string> updated(kThreePackages.begin(),
                                               kThreePackages.begin() + static_cast<std::ptrdiff_t>(c.updates));
        EXPECT_EQ(LoggedUpdates(stage->Log(), stage->installDir()), Fragments(stage->folder(), updated));
        if (c.applied) {
            EXPECT_EQ(ReadJar(jar), Updated(SuiteJarAsBuilt().content, PatchJarAsBuilt().content, kThreePackages));
            EXPECT_EQ(BoxesSince(boxesBefore, 0).size(), 0u);
        } else {
            EXPECT_TRUE(ReadFileBytes(jar) == SuiteJarAsBuilt().bytes) << "the jar changed";
            const auto boxes = BoxesSince(boxesBefore, 1);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, StageText(102));
            EXPECT_EQ(boxes[0].icon, BoxIcon::Warning);
        }
        EXPECT_EQ(FolderNames(stage->installDir()), CleanAfterARun(installBefore));
    }
}

// --- a real Patch ended in the middle of the step ----------------------------------------------

// The copies of the suite's jar in the install folder.
std::vector<std::string> JarCopies(const std::string& installDir)
{
    const std::string prefix = std::string(kMainJar) + ".~tvp";
    std::vector<std::string> copies;
    for (const std::string& name : FolderNames(installDir)) {
        if (name.compare(0, prefix.size(), prefix) == 0) copies.push_back(name);
    }
    return copies;
}

enum class EndAt { LastPackageDone, SecondPackage, CopyWritten };

TEST(JarStepOfPatch, APatchEndedInTheMiddleOfTheStepLeavesTheSuiteJarWhollyOldOrWhollyNew)
{
    const BuiltJar& large = LargeSuiteJarAsBuilt();
    ASSERT_FALSE(large.content.files.empty()) << "the built large suite jar cannot be read";
    const JarContent updated = Updated(large.content, PatchJarAsBuilt().content, kThreePackages);
    SuiteFixture suite(WithJavaTools());
    const std::string jar = SuiteJar(suite.installDir());
    PatchPack pack(JarDescriptor({kThreePackages}));
    ASSERT_TRUE(pack.ok());
    ASSERT_TRUE(pack.AddResource(kPatchJar, PatchJarAsBuilt().bytes));

    struct Case {
        const char* what;
        EndAt at;
    } cases[] = {
        // The tool has finished the last package: the move over the jar comes next, or has come.
        {"between the last package and the move", EndAt::LastPackageDone},
        {"while the second package goes in", EndAt::SecondPackage},
        // Last, so that the run after the cases finds a copy a killed run left.
        {"while the copy is written", EndAt::CopyWritten},
    };
    // The ended Patches stay held, so that no later process gets one of their ids.
    std::vector<std::unique_ptr<ChildProcess>> ended;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteFileBytes(jar, large.bytes));
        ended.push_back(std::make_unique<ChildProcess>(Quoted(pack.patchExe()) + " -auto"));
        const ChildProcess& patch = *ended.back();
        ASSERT_TRUE(patch.started());
        char mark[32];
        std::snprintf(mark, sizeof mark, ".~tvp%lx-", static_cast<unsigned long>(patch.id()));
        const std::string own = mark;
        // Its copy's name is known: asking for its attributes sees it within microseconds, while
        // the copy is still being written, and not once the first tool is being started.
        const std::string firstCopy = jar + own + "0";
        const auto ownCopies = [&]() {
            std::vector<std::string> copies;
            for (const std::string& copy : JarCopies(suite.installDir())) {
                if (copy.find(own) != std::string::npos) copies.push_back(copy);
            }
            return copies;
        };
        ToolRuns tools(patch.id(), true);
        bool due = false;
        const DWORD start = GetTickCount();
        while (!due && patch.running() && GetTickCount() - start < 30000) {
            const size_t seen = c.at == EndAt::CopyWritten ? 0 : tools.Look();
            switch (c.at) {
            case EndAt::CopyWritten: due = GetFileAttributesA(firstCopy.c_str()) != INVALID_FILE_ATTRIBUTES; break;
            case EndAt::SecondPackage: due = seen >= 3 && tools.Running(2); break;
            case EndAt::LastPackageDone: due = seen >= 4 && !tools.Running(3); break;
            }
            if (!due) Sleep(1);
        }
        ASSERT_TRUE(due) << "Patch ended, or took too long, before the moment came";
        patch.End();
        ASSERT_FALSE(patch.running());
        // A tool that was running goes on with the copy; the checks wait for it.
        ASSERT_TRUE(tools.WaitForAll(30000)) << "a jar tool of the ended Patch still runs";

        const std::string after = ReadFileBytes(jar);
        if (ZipEntryNames(after) == large.content.names) {
            EXPECT_TRUE(after == large.bytes) << "the old entries are there, but not the old jar";
        } else {
            EXPECT_EQ(ZipEntryNames(after), updated.names) << "neither the old nor the new entries";
            EXPECT_EQ(ReadJar(jar), updated);
        }
        // This run removed the copies the runs before it left; its own stays where it was killed
        // before the move.
        EXPECT_EQ(JarCopies(suite.installDir()), ownCopies());
        EXPECT_LE(ownCopies().size(), 1u);
        if (c.at != EndAt::LastPackageDone) {
            EXPECT_EQ(ownCopies().size(), 1u);
        }
    }

    // A later run puts every package in and removes the copy the last killed run left.
    ASSERT_EQ(JarCopies(suite.installDir()).size(), 1u);
    ASSERT_TRUE(WriteFileBytes(jar, large.bytes));
    ChildProcess patch(Quoted(pack.patchExe()) + " -auto");
    EXPECT_EQ(patch.Wait(60000), 0);
    EXPECT_EQ(ReadJar(jar), updated);
    EXPECT_TRUE(JarCopies(suite.installDir()).empty());
}

}  // namespace
