#pragma once
// The launcher's decisions apart from the calls that feed them: what the command-line tail asks
// for, the language code and text section a release stands for, the old numbering and the pack
// code, the working folder's name, the texts of the launcher's own boxes and log entries, and
// the command lines of the extractor and the hand-off. Portable, so the tables run natively too.

#include <cstdint>
#include <string>

// What the command-line tail (the text after the program path) asks for. Every word is found by
// a case-sensitive substring search anywhere in the tail.
struct LaunchOptions {
    std::string autoOption;    // " -auto" when the tail holds "auto", else empty
    std::string modeOption;    // " -ss", " -wp", " -pg", " -pdf" or " -tavo": the first of
                               // ss, wp, pg, pdf, tavo the tail holds, in that order; else empty
    bool maintenance = false;  // the tail holds "-x": only write the payload files
};

LaunchOptions ReadCommandTail(const std::string& tail);

// The two characters of `release` (the fourth part of the installed version) that name the
// suite's language: those at index 3 and 4 when `release` is exactly five characters long
// (131ZH: ZH), else those from index 5 on (fewer when it is shorter; none below six).
std::string LanguageCodeOf(const std::string& release);

// The DialogText.ini section for a language code: "SCH" for ZH, "TCH" for TW, "JAP" for JA,
// "ENG" for every other code, the empty one and lower-case ones included.
std::string TextSectionFor(const std::string& languageCode);

// The section whose texts tell a suite of the old numbering that the pack does not fit: for a
// major version below 4, the first two characters of the installed version: "00" SCH, "01" TCH,
// "02" ENG, "03" JAP. Empty when the version is of the present numbering or starts otherwise.
std::string OldNumberingSection(int major, const std::string& installedVersion);

// What the pack code (sz105 of DialogText.ini) decides for an installed `release`.
enum class PackCodeDecision {
    CheckRunningSuite,  // no restriction: the running-suite checks follow
    SkipSuiteChecks,    // code "121" on a release holding "131": straight to the dialog
    Refuse,             // code "121" on any other release: the pack does not fit
};
PackCodeDecision DecidePackCode(const std::string& packCode, const std::string& release);

// The text of the pack-code refusal: sz106 when the pack has one, else sz101.
std::string PackCodeRefusalText(const std::string& sz106, const std::string& sz101);

// The numbers a working folder is named with: 0 to 32767, drawn from a generator seeded with the
// calendar time in seconds. Each draw gives the next number of the sequence, so a launcher that
// finds its folder taken draws another.
class FolderNumberDraw {
public:
    explicit FolderNumberDraw(uint32_t seed) : state_(seed) {}
    int Next();

private:
    uint32_t state_;
};

// How many numbers the launcher draws before it gives up making a new working folder: more than
// any number of stale folders of earlier runs, few enough that a folder no one can create ends
// the run at once.
inline constexpr int kWorkFolderDraws = 64;

// `tempFolder` + "\TavoPatch" + the decimal `number`.
std::string WorkFolderPath(const std::string& tempFolder, int number);

// The launcher's executable path as the space test takes it from the process's full command
// line: with a double quote anywhere, the text after the first character up to the last double
// quote of the rest; else the text up to and including the first ".exe" (case-sensitive), or
// the first three characters when there is none.
std::string ExecutablePathFromCommandLine(const std::string& commandLine);

// The log entry of the space test's measurement, with the executable's size and the need (three
// times the size).
std::string SpaceNeedText(const std::string& executable, uint64_t size, uint64_t need);
// "Free disk space: <free> bytes".
std::string FreeSpaceText(uint64_t freeBytes);

// The box that tells the user the suite is not registered, in the system's ANSI code page:
// GBK for 936, Big5 for 950, English otherwise.
struct BoxText {
    std::string text;
    std::string caption;
};
BoxText UnregisteredSuiteBox(unsigned codePage);

// The text of the box about a process that uses the suite's Java runtime: the process id in
// decimal and the GBK text that asks the user to close it.
std::string JreUserText(unsigned long processId);

// Patch's command: the quoted path of workFolder\Patch.exe, then `autoOption`, then `modeOption`
// (each begins with its blank). Quoted so that a temporary folder with blanks in its path still
// names the program.
std::string PatchCommand(const std::string& workFolder, const std::string& autoOption,
                         const std::string& modeOption);

// The extractor's command line: the quoted extractor, " x ", the quoted archive, a blank and the
// quoted destination folder (no trailing backslash, which would escape the closing quote).
std::string ExtractorCommandLine(const std::string& extractorPath, const std::string& archivePath,
                                 const std::string& workFolder);

// The hand-off command line: "RUNDLL32.exe", a blank, the library path, ",MagicDel", a blank and
// `patchCommand`. The library path is bare on the Windows 95 family (whose RUNDLL32 takes no
// quotes) and quoted on every other version class.
std::string HandOffCommandLine(const std::string& libraryPath, int windowsVersionClass,
                               const std::string& patchCommand);
