// The pack's one program through the whole chain, as a user runs it: the small sample pack's
// Unfurl.exe started on the Wine machine with a fresh suite installation and a TEMP whose path
// holds a blank and Chinese characters; it writes its payload, the real UnRAR.exe unpacks the
// archive, the machine's own RUNDLL32.exe hosts MagicDel of the real TidyDll.dll, which starts the
// real Patch.exe, waits for it and removes the working folder and itself. The user robot watches
// every process (Patch is the launcher's grandchild's child) and answers Patch's dialogs. Each
// test waits until the chain has ended and then looks at the machine.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/win/unique_resource.h"
#include "launcher/launch_rules.h"
#include "tests/support/child_process.h"
#include "tests/support/host_paths.h"
#include "tests/support/named_process.h"
#include "tests/support/patch_pack.h"
#include "tests/support/suite_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/user_robot.h"
#include "tests/win32/unfurl_run.h"

namespace {

// The start of the open texts' sz103 ("请先关闭") in GBK.
const std::string kOpenPromptStart = "\xC7\xEB\xCF\xC8\xB9\xD8\xB1\xD5";
// The start of the launcher's box about a pack it could not unpack ("无法解压缩安装包").
const std::string kUnpackFailedStart = "\xCE\xDE\xB7\xA8\xBD\xE2\xD1\xB9\xCB\xF5\xB0\xB2\xD7\xB0\xB0\xFC";
// "磁盘空间不够，请清理一下磁盘。"
const std::string kDiskSpaceText =
    "\xB4\xC5\xC5\xCC\xBF\xD5\xBC\xE4\xB2\xBB\xB9\xBB\xA3\xAC\xC7\xEB\xC7\xE5\xC0\xED\xD2\xBB\xCF\xC2\xB4\xC5\xC5"
    "\xCC\xA1\xA3";

// A chain that has not ended by then hangs: the launcher, MagicDel's pause of two seconds, Patch
// on the small pack and the removal take a few seconds.
constexpr DWORD kChainLimitMs = 60000;

std::string Exe(const char* hostPath)
{
    return WindowsPathOfHostFile(hostPath);
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start >= timeoutMs) return false;
        Sleep(20);
    }
    return true;
}

// The command line another 32-bit process was started with, as its process parameters hold it
// (in GBK); empty when it cannot be read (the process went meanwhile).
std::string CommandLineOf(DWORD processId)
{
    using QueryProcess = LONG(WINAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<QueryProcess>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryInformationProcess")));
    UniqueHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
    if (query == nullptr || !process.valid()) return std::string();
    PROCESS_BASIC_INFORMATION basic = {};
    PEB peb = {};
    RTL_USER_PROCESS_PARAMETERS parameters = {};
    if (query(process.get(), ProcessBasicInformation, &basic, sizeof basic, nullptr) < 0 ||
        !ReadProcessMemory(process.get(), basic.PebBaseAddress, &peb, sizeof peb, nullptr) ||
        !ReadProcessMemory(process.get(), peb.ProcessParameters, &parameters, sizeof parameters, nullptr)) {
        return std::string();
    }
    std::wstring wide(parameters.CommandLine.Length / sizeof(wchar_t), L'\0');
    if (wide.empty() || !ReadProcessMemory(process.get(), parameters.CommandLine.Buffer, &wide[0],
                                           parameters.CommandLine.Length, nullptr)) {
        return std::string();
    }
    std::string line(wide.size() * 2, '\0');
    line.resize(WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()), &line[0],
                                    static_cast<int>(line.size()), nullptr, nullptr));
    return line;
}

// How often `entry` begins a line of `log`.
int LinesBeginningWith(const std::string& log, const std::string& entry)
{
    int count = 0;
    for (size_t at = log.find(entry); at != std::string::npos; at = log.find(entry, at + 1)) {
        if (at == 0 || log[at - 1] == '\n') ++count;
    }
    return count;
}

class ChainRun : public ::testing::Test {
protected:
    ChainRun()
    {
        RobotOptions options;
        options.anyProcess = true;
        options.pictureFolder = WindowsPathOfHostFile(TEST_PICTURES_DIR);
        robot_ = std::make_unique<UserRobot>(options);
    }

    void SetUp() override { ASSERT_FALSE(ShippedText(304).empty()) << "the sample pack's language file is missing"; }

    int Run(const char* exe, const std::string& arguments = std::string(), DWORD timeoutMs = 60000)
    {
        return RunUnfurl(Exe(exe), arguments, *robot_, std::string(), timeoutMs);
    }
    std::string Log() const { return ReadFileBytes(suite_.installDir() + "\\patchlog.txt"); }
    // The launcher's working folder, as its entries name it; read before Patch writes its own run
    // header (MagicDel waits two seconds before it starts Patch).
    std::string WorkFolder() const
    {
        return EntryAfter(LastRunEntries(suite_.installDir()), "Patch random extracting path: ");
    }
    std::string HelpFiles() const { return suite_.installDir() + "\\HelpFiles"; }

    // The chain has ended once the library has removed itself and neither its host nor Patch runs.
    // `patchCommand` receives Patch's command line when Patch was seen meanwhile.
    bool WaitForTheChain(std::string* patchCommand = nullptr)
    {
        const std::string library = temp_ / "Tidy.dll";
        return WaitUntil(
            [&] {
                const std::vector<DWORD> patches = ProcessesNamed("Patch.exe");
                if (patchCommand != nullptr && patchCommand->empty() && !patches.empty()) {
                    *patchCommand = CommandLineOf(patches[0]);
                }
                return !Exists(library) && patches.empty() && ProcessesNamed("rundll32.exe").empty();
            },
            kChainLimitMs);
    }

    // Every file of the pack's payload is installed below the suite's folder with its bytes, and
    // nothing else is there.
    void ExpectThePackInstalled() const
    {
        // The descriptor's resource1=HelpFiles, path1=TARGETDIR: what resource\HelpFiles holds
        // goes below the suite's folder.
        const auto payload = FilesBelow(WindowsPathOfHostFile(PACK_STAGE_DIR) + "\\resource\\HelpFiles");
        ASSERT_EQ(payload.size(), 40u);
        std::map<std::string, std::string> installed;
        for (const auto& file : FilesBelow(suite_.installDir())) {
            if (file.first.compare(0, 10, "HelpFiles\\") == 0) installed.insert(file);
        }
        EXPECT_EQ(installed.size(), payload.size());
        for (const auto& file : payload) {
            const auto there = installed.find(file.first);
            ASSERT_NE(there, installed.end()) << file.first;
            EXPECT_TRUE(there->second == file.second) << file.first;
        }
    }

    // The launcher and what it started left nothing in TEMP: no working folder, no library.
    void ExpectTempEmpty() const
    {
        const std::vector<std::string> names = FolderNames(temp_.path());
        EXPECT_TRUE(names.empty()) << names.size() << " names left, the first " << (names.empty() ? "" : names[0]);
    }

    // What the chain showed: every box the robot saw but those of the suite's own window.
    std::vector<SeenBox> Seen() const
    {
        std::vector<SeenBox> seen;
        for (const SeenBox& box : robot_->Seen()) {
            if (box.processId != suiteWindowProcess_) seen.push_back(box);
        }
        return seen;
    }

    size_t BoxesWithText(const std::string& text) const
    {
        size_t count = 0;
        for (const SeenBox& box : Seen()) count += box.text == text ? 1 : 0;
        return count;
    }

    // Starts a suite program with a window ("Tavo Office", a box of its own that the robot
    // records but leaves up).
    std::unique_ptr<ChildProcess> StartSuiteWindow(const TempFolder& programs)
    {
        if (!CopyFileA(Exe(BOX_CHILD_EXE).c_str(), (programs / "Tavo_Office.exe").c_str(), FALSE)) return nullptr;
        auto office = std::make_unique<ChildProcess>("\"" + programs / "Tavo_Office.exe" +
                                                     "\" 0 \"Tavo Office\" \"a document\"", true);
        if (!office->started()) return nullptr;
        suiteWindowProcess_ = office->id();
        office->Resume();
        WaitUntil([&] { return !robot_->Seen().empty(); }, 10000);
        return office;
    }

    SuiteFixture suite_;
    TempFolder temp_;
    ScopedVariable tempVariable_{"TEMP", temp_.path().c_str()};
    std::unique_ptr<UserRobot> robot_;
    DWORD suiteWindowProcess_ = 0;
};

TEST_F(ChainRun, AConfirmedRunInstallsThePackAndLeavesNothingBehind)
{
    robot_->Plan({{ShippedText(304), IDOK, 300}, {ShippedText(401), 0, 200}});
    const DWORD start = GetTickCount();
    ASSERT_EQ(Run(PACK_UNFURL_EXE), 0);
    const std::string work = WorkFolder();
    ASSERT_EQ(work.substr(0, temp_.path().size() + 10), temp_.path() + "\\TavoPatch");
    ASSERT_TRUE(WaitForTheChain());
    std::printf("the chain took %lu ms\n", GetTickCount() - start);

    ExpectThePackInstalled();
    EXPECT_FALSE(Exists(work));
    ExpectTempEmpty();

    // The user saw the launcher's dialog, Patch's confirmation and its thanks, in that order.
    const std::vector<SeenBox> seen = Seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].buttons.empty());
    EXPECT_EQ(seen[1].text, ShippedText(304));
    EXPECT_EQ(seen[1].pressed, IDOK);
    EXPECT_EQ(seen[2].text, ShippedText(401));
    EXPECT_EQ(seen[2].icon, BoxIcon::Information);

    // The launcher's entries, then Patch's own run, which installed from the working folder.
    const std::string log = Log();
    const std::vector<std::string> entries = {
        "Patch random extracting path: " + work + "\r\n",
        "Extract all resources successfully.\r\n",
        "Call patch process.\r\n",
        "From version 6.1.0305.131ZH --> version 0\r\n",
        "Do patch file: " + work + "\\resource\\HelpFiles to " + suite_.installDir() + " successfully.\r\n",
    };
    size_t at = 0;
    for (const std::string& entry : entries) {
        const size_t found = log.find(entry, at);
        ASSERT_NE(found, std::string::npos) << entry << "\n" << log;
        at = found + entry.size();
    }
    EXPECT_EQ(LinesBeginningWith(log, "Call patch process."), 1);
    EXPECT_EQ(LinesBeginningWith(log, "From version "), 1);
}

TEST_F(ChainRun, AnAutoRunAsksNothingAndPatchGetsTheOptions)
{
    ASSERT_EQ(Run(PACK_UNFURL_EXE, "auto wp"), 0);
    const std::string work = WorkFolder();
    ASSERT_FALSE(work.empty());
    std::string patchCommand;
    ASSERT_TRUE(WaitForTheChain(&patchCommand));

    EXPECT_EQ(patchCommand, "\"" + work + "\\Patch.exe\" -auto -wp");
    ExpectThePackInstalled();
    EXPECT_FALSE(Exists(work));
    ExpectTempEmpty();
    // Neither the confirmation nor the thanks of a confirmed run; the dialogs without buttons
    // (the launcher's, Patch's progress) are all there was.
    EXPECT_EQ(BoxesWithText(ShippedText(304)), 0u);
    EXPECT_EQ(BoxesWithText(ShippedText(401)), 0u);
    for (const SeenBox& box : Seen()) EXPECT_TRUE(box.buttons.empty()) << box.text;
    EXPECT_EQ(LinesBeginningWith(Log(), "From version 6.1.0305.131ZH --> version 0"), 1);
}

// A suite window keeps the first launcher at its question, holding its mutex, while the second
// one starts.
TEST_F(ChainRun, ASecondLauncherEndsAtOnceWhileTheFirstRuns)
{
    TempFolder programs;
    robot_->Plan({{"a document", RobotStep::kNoPress, 0}});
    const std::unique_ptr<ChildProcess> office = StartSuiteWindow(programs);
    ASSERT_TRUE(office != nullptr);

    robot_->Plan({{kOpenPromptStart, RobotStep::kNoPress, 0}});
    ChildProcess first("\"" + Exe(OPEN_UNFURL_EXE) + "\"", true);
    ASSERT_TRUE(first.started());
    robot_->WatchProcess(first.id());
    first.Resume();
    ASSERT_TRUE(WaitUntil([&] { return Seen().size() == 1; }, 20000));
    const SeenBox question = Seen()[0];
    ASSERT_EQ(question.text.substr(0, kOpenPromptStart.size()), kOpenPromptStart);

    const DWORD start = GetTickCount();
    EXPECT_EQ(Run(PACK_UNFURL_EXE, "", 10000), 0);
    EXPECT_LT(GetTickCount() - start, 5000u);
    EXPECT_EQ(Seen().size(), 1u);
    EXPECT_EQ(LinesBeginningWith(Log(), "Patch random extracting path: "), 1);
    // Only the first one's working folder, with its texts and nothing of the pack yet.
    const std::vector<std::string> names = FolderNames(temp_.path());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].substr(0, 9), "TavoPatch");
    EXPECT_FALSE(Exists(temp_ / names[0] + "\\Patch.exe"));

    // The first one goes on once the window is gone.
    robot_->Plan({{ShippedText(304), IDOK, 0}, {ShippedText(401), 0, 0}});
    office->End();
    PostMessageA(question.window, WM_COMMAND, IDRETRY, 0);
    EXPECT_EQ(first.Wait(60000), 0);
    ASSERT_TRUE(WaitForTheChain());
    ExpectThePackInstalled();
    ExpectTempEmpty();
    EXPECT_EQ(LinesBeginningWith(Log(), "Patch random extracting path: "), 1);
}

TEST_F(ChainRun, EndsSilentlyWhilePatchRuns)
{
    TempFolder programs;
    NamedProcess patch(programs, "Patch.exe", Exe(CHILD_PROGRAM_EXE));
    ASSERT_TRUE(patch.running());
    EXPECT_EQ(Run(PACK_UNFURL_EXE), 0);
    EXPECT_TRUE(Seen().empty());
    EXPECT_TRUE(LastRunEntries(suite_.installDir()).empty());
    EXPECT_TRUE(ProcessesNamed("rundll32.exe").empty());
    EXPECT_TRUE(patch.running());
    EXPECT_FALSE(Exists(HelpFiles()));
    ExpectTempEmpty();
}

TEST_F(ChainRun, AnUnregisteredSuiteIsToldAndNothingIsUnpacked)
{
    RemoveSuite();
    EXPECT_EQ(Run(PACK_UNFURL_EXE), 0);
    const std::vector<SeenBox> seen = Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, UnregisteredSuiteBox(936).text);
    EXPECT_EQ(seen[0].icon, BoxIcon::Information);
    EXPECT_TRUE(ProcessesNamed("rundll32.exe").empty());
    EXPECT_TRUE(ProcessesNamed("Patch.exe").empty());
    EXPECT_FALSE(Exists(FixtureInstallDir() + "\\HelpFiles"));
    ExpectTempEmpty();
}

TEST_F(ChainRun, ARunningSuiteIsWaitedForOrTheRunCancelled)
{
    TempFolder programs;
    robot_->Plan({{"a document", RobotStep::kNoPress, 0}});
    const std::unique_ptr<ChildProcess> office = StartSuiteWindow(programs);
    ASSERT_TRUE(office != nullptr);

    // Retry while the window is still there asks again; Cancel ends the run and takes the
    // working folder with it.
    robot_->Plan({{kOpenPromptStart, IDRETRY, 0}, {kOpenPromptStart, IDCANCEL, 0}});
    EXPECT_EQ(Run(OPEN_UNFURL_EXE), 0);
    ASSERT_EQ(Seen().size(), 2u);
    const std::string cancelled = WorkFolder();
    ASSERT_FALSE(cancelled.empty());
    EXPECT_FALSE(Exists(cancelled));
    EXPECT_TRUE(ProcessesNamed("rundll32.exe").empty());
    EXPECT_FALSE(Exists(HelpFiles()));
    ExpectTempEmpty();

    // Retry once the suite has ended: the run goes on and the pack is installed.
    robot_->Plan({{kOpenPromptStart, IDRETRY, 1500}, {ShippedText(304), IDOK, 0}, {ShippedText(401), 0, 0}});
    ChildProcess unfurl("\"" + Exe(OPEN_UNFURL_EXE) + "\"", true);
    ASSERT_TRUE(unfurl.started());
    robot_->WatchProcess(unfurl.id());
    unfurl.Resume();
    ASSERT_TRUE(WaitUntil([&] { return Seen().size() >= 3; }, 20000));
    office->End();
    EXPECT_EQ(unfurl.Wait(60000), 0);
    const std::string work = WorkFolder();
    ASSERT_TRUE(WaitForTheChain());
    ExpectThePackInstalled();
    EXPECT_FALSE(Exists(work));
    ExpectTempEmpty();
    EXPECT_EQ(BoxesWithText(ShippedText(401)), 1u);
}

// The pack's launcher is larger than the bench's small drive, so its own free-space test stops it
// there before anything is written; a disk that fills while the payload is written is the
// launcher tests' (with stand-ins small enough to pass that test).
TEST_F(ChainRun, AShortDriveStopsTheRunBeforePatch)
{
    if (GetDriveTypeA("D:\\") == DRIVE_NO_ROOT_DIR) GTEST_SKIP() << "the bench has no small drive";
    const std::string temp = "D:\\tmp";
    ASSERT_TRUE(CreateFolders(temp));
    {
        ScopedVariable variable("TEMP", temp.c_str());
        EXPECT_EQ(Run(PACK_UNFURL_EXE), 0);
    }
    const std::vector<SeenBox> seen = Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, kDiskSpaceText);
    const std::vector<std::string> entries = LastRunEntries(suite_.installDir());
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back(), "Not enough free disk space to extract patch files, failed!");
    EXPECT_TRUE(ProcessesNamed("rundll32.exe").empty());
    EXPECT_TRUE(ProcessesNamed("Patch.exe").empty());
    EXPECT_FALSE(Exists(temp + "\\Tidy.dll"));
    EXPECT_FALSE(Exists(HelpFiles()));
    // Nothing of the payload is on the drive: its working folder, if any, is empty.
    for (const std::string& name : FolderNames(temp)) EXPECT_TRUE(FilesBelow(temp + "\\" + name).empty()) << name;
    RemoveTree(temp);
}

// A payload file that cannot be written (a folder holds the library's name) ends the run with the
// launcher's box before the extractor or Patch runs.
TEST_F(ChainRun, AFailedPayloadWriteStopsTheRunBeforePatch)
{
    ASSERT_TRUE(CreateFolders(temp_ / "Tidy.dll"));
    EXPECT_EQ(Run(PACK_UNFURL_EXE), 0);
    const std::vector<SeenBox> seen = Seen();
    ASSERT_EQ(seen.size(), 2u);  // the dialog, then the box
    EXPECT_EQ(seen[1].text.substr(0, kUnpackFailedStart.size()), kUnpackFailedStart);
    EXPECT_EQ(seen[1].icon, BoxIcon::Warning);
    const std::vector<std::string> entries = LastRunEntries(suite_.installDir());
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back(), "Extract resources failed!");
    EXPECT_TRUE(ProcessesNamed("rundll32.exe").empty());
    EXPECT_TRUE(ProcessesNamed("Patch.exe").empty());
    EXPECT_TRUE(ProcessesNamed("UnRAR.exe").empty());
    EXPECT_FALSE(Exists(HelpFiles()));
    EXPECT_EQ(FolderNames(temp_.path()), std::vector<std::string>{"Tidy.dll"});
}

TEST_F(ChainRun, MaintenanceModeWritesThePayloadFilesAndSaysSo)
{
    TempFolder here;
    EXPECT_EQ(RunUnfurl(Exe(PACK_UNFURL_EXE), "-x", *robot_, here.path()), 0);
    const auto files = FilesBelow(here.path());
    ASSERT_EQ(files.size(), 4u);
    EXPECT_TRUE(files.at("patch.rar") == ReadFileBytes(Exe(PACK_ARCHIVE)));
    EXPECT_TRUE(files.at("UnRAR.exe") == ReadFileBytes(Exe(UNRAR_EXE)));
    EXPECT_TRUE(files.at("TidyDll.dll") == ReadFileBytes(Exe(TIDY_DLL)));
    EXPECT_TRUE(files.at("DialogText.ini") == ReadFileBytes(Exe(PACK_DIALOG_TEXTS)));
    const std::vector<SeenBox> seen = Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "Extract resources finished!");
    EXPECT_TRUE(ProcessesNamed("rundll32.exe").empty());
    EXPECT_FALSE(Exists(HelpFiles()));
    ExpectTempEmpty();
}

}  // namespace
