/*
 * Turns the values of a run into decisions, texts and command lines, without calling the system
 * itself. Results depend on the arguments alone, except in FolderNumberDraw, which carries its
 * state from draw to draw. Some functions feed others: the code from LanguageCodeOf suits
 * TextSectionFor, a drawn number names the folder in WorkFolderPath, and PatchCommand's result
 * goes unchanged into HandOffCommandLine. An empty string is the usual answer for nothing found,
 * so callers test for it instead of catching an error.
 */
#include "launcher/launch_rules.h"

#include "common/version/windows_version.h"

namespace {

bool Holds(const std::string& text, const char* word)
{
    return text.find(word) != std::string::npos;
}

std::string Quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

}  // namespace

LaunchOptions ReadCommandTail(const std::string& tail)
{
    LaunchOptions options;
    if (Holds(tail, "auto")) options.autoOption = " -auto";
    // At most one mode is passed on: the first word of this list that the tail holds.
    static const char* const kModes[][2] = {
        {"ss", " -ss"}, {"wp", " -wp"}, {"pg", " -pg"}, {"pdf", " -pdf"}, {"tavo", " -tavo"},
    };
    // The order of the table decides, not the order in the tail: "-tavo -ss" gives " -ss", because
    // ss is tried first.
    for (const auto& mode : kModes) {
        if (Holds(tail, mode[0])) {
            options.modeOption = mode[1];
            break;
        }
    }
    options.maintenance = Holds(tail, "-x");
    return options;
}

std::string LanguageCodeOf(const std::string& release)
{
    if (release.size() == 5) return release.substr(3, 2);
    // Must stay ahead of the last line: substr throws when its start lies beyond the end, as index
    // 5 does in a release of four characters.
    if (release.size() <= 5) return std::string();
    // "13100TW" gives "TW"; "13100T" gives just "T", which TextSectionFor then turns into ENG.
    return release.substr(5, 2);
}

std::string TextSectionFor(const std::string& languageCode)
{
    if (languageCode == "ZH") return "SCH";
    if (languageCode == "TW") return "TCH";
    if (languageCode == "JA") return "JAP";
    return "ENG";
}

std::string OldNumberingSection(int major, const std::string& installedVersion)
{
    if (major >= 4) return std::string();
    // An empty version is harmless here: substr from index 0 gives an empty string, no section
    // matches, and the run goes on.
    const std::string start = installedVersion.substr(0, 2);
    if (start == "00") return "SCH";
    if (start == "01") return "TCH";
    if (start == "02") return "ENG";
    if (start == "03") return "JAP";
    return std::string();
}

PackCodeDecision DecidePackCode(const std::string& packCode, const std::string& release)
{
    if (packCode != "121") return PackCodeDecision::CheckRunningSuite;
    // With code "121", release "131ZH" skips the suite checks and "130ZH" is refused.
    return Holds(release, "131") ? PackCodeDecision::SkipSuiteChecks : PackCodeDecision::Refuse;
}

std::string PackCodeRefusalText(const std::string& sz106, const std::string& sz101)
{
    return sz106.empty() ? sz101 : sz106;
}

int FolderNumberDraw::Next()
{
    // The linear congruential sequence of the C runtime's rand(): fifteen bits a draw.
    state_ = state_ * 214013u + 2531011u;
    // The unsigned state wraps modulo 2^32. Dropping its low 16 bits and masking to 15 keeps the
    // result from 0 to 32767, never negative. Seed 1 draws 41, then 18467.
    return static_cast<int>((state_ >> 16) & 0x7FFF);
}

std::string WorkFolderPath(const std::string& tempFolder, int number)
{
    return tempFolder + "\\TavoPatch" + std::to_string(number);
}

std::string ExecutablePathFromCommandLine(const std::string& commandLine)
{
    if (commandLine.find('"') != std::string::npos) {
        // For "C:\a b\Unfurl.exe" -auto, with its quotes, this drops the opening quote and the
        // next line cuts at the closing one, leaving C:\a b\Unfurl.exe.
        const std::string rest = commandLine.substr(1);
        const size_t last = rest.rfind('"');
        return last == std::string::npos ? rest : rest.substr(0, last);
    }
    const size_t exe = commandLine.find(".exe");
    // Without ".exe" the end is taken as three characters before the place where none was found.
    if (exe == std::string::npos) return commandLine.substr(0, 3);
    // The 4 is the length of ".exe": in C:\Unfurl.exe -auto it is found at index 9, so 13
    // characters are kept.
    return commandLine.substr(0, exe + 4);
}

std::string SpaceNeedText(const std::string& executable, uint64_t size, uint64_t need)
{
    return "Patch file: " + executable + " , size: " + std::to_string(size) + " bytes , need free space " +
           std::to_string(need) + " bytes for extracting patch file ";
}

std::string FreeSpaceText(uint64_t freeBytes)
{
    return "Free disk space: " + std::to_string(freeBytes) + " bytes";
}

BoxText UnregisteredSuiteBox(unsigned codePage)
{
    if (codePage == 936) {
        // "您的系统中没有安装霁桐Office 或霁桐Office 注册信息损坏，安装将终止。" and "警告", in GBK.
        return {"\304\372\265\304\317\265\315\263\326\320\303\273\323\320\260\262\327\260\366\253\315\251Office "
                "\273\362\366\253\315\251Office \327\242\262\341\320\305\317\242\313\360\273\265\243\254\260\262"
                "\327\260\275\253\326\325\326\271\241\243",
                "\276\257\270\346"};
    }
    // Big5 trail bytes can be plain ASCII letters, as the L after \265. An octal escape ends after
    // three digits, so such a letter stays a character of its own.
    if (codePage == 950) {
        // "Tavo Office 無法安裝或註冊資訊已損壞。Tavo Office 線上升級將結束。", in Big5.
        return {"Tavo Office \265L\252k\246w\270\313\251\316\265\371\245U\270\352\260T\244w\267l\303a\241CTavo "
                "Office \275u\244W\244\311\257\305\261N\265\262\247\364\241C",
                "Warning"};
    }
    return {" Tavo Office cannot be installed in your system or Tavo Office register-information has been "
            "damaged. Tavo Office On-line Update will terminate.",
            "Warning"};
}

std::string JreUserText(unsigned long processId)
{
    // "进程请关闭，它正在使用待升级资源。" in GBK.
    return std::to_string(processId) +
           "\275\370\263\314\307\353\271\330\261\325\243\254\313\374\325\375\324\332\312\271\323\303\264\375\311"
           "\375\274\266\327\312\324\264\241\243";
}

std::string PatchCommand(const std::string& workFolder, const std::string& autoOption,
                         const std::string& modeOption)
{
    // C:\T\TavoPatch41 with " -auto" and " -wp" gives "C:\T\TavoPatch41\Patch.exe" -auto -wp, the
    // quotes around the path alone.
    return Quoted(workFolder + "\\Patch.exe") + autoOption + modeOption;
}

std::string ExtractorCommandLine(const std::string& extractorPath, const std::string& archivePath,
                                 const std::string& workFolder)
{
    return Quoted(extractorPath) + " x " + Quoted(archivePath) + " " + Quoted(workFolder);
}

std::string HandOffCommandLine(const std::string& libraryPath, int windowsVersionClass,
                               const std::string& patchCommand)
{
    const std::string library = IsWindows9xClass(windowsVersionClass) ? libraryPath : Quoted(libraryPath);
    return "RUNDLL32.exe " + library + ",MagicDel " + patchCommand;
}
