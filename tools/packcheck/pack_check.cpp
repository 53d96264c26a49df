/*
 * Judges a pack folder and collects one line of text for each problem it meets. CheckPackFolder
 * makes a Checker, whose Run looks for the required files at the root, then passes the loaded
 * descriptor to the checks of resources, jar and deletions, and after that checks the language
 * file. Paths take two ways: a source below the resource folder is turned from GBK into UTF-8 and
 * looked up on the disk, while a target is only expanded with made-up machine folders and judged
 * as text. Findings go into one shared list, so a failed check does not keep the later ones from
 * running.
 */
#include "tools/packcheck/pack_check.h"

#include <iconv.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>

#include "common/ini/ini_file.h"
#include "common/text/mbcs.h"
#include "patch/descriptor_rules.h"
#include "patch/language_keys.h"
#include "patch/system_rules.h"

namespace {

// The language whose file every pack carries, and the section of that file Patch reads.
constexpr const char* kLanguageCode = "zh_CN";
constexpr const char* kLanguageFile = "patchlang.zh_CN.ini";
constexpr const char* kDescriptorFile = "patch.ini";
// Optional in a pack: its absence is no problem, but when it exists its bytes must be GBK.
constexpr const char* kDialogTextFile = "DialogText.ini";

// Stand-ins for the machine's folders: only the shape of an expanded path is judged here, and
// each value is one that Patch would find on a target machine.
const PlaceholderValues kMachineFolders = {
    "C:\\Program Files\\Tavo Office\\Jre",  // javaHome
    "C:\\Program Files\\Tavo Office",       // installDir
    "C:\\WINDOWS",                          // windowsFolder
    "C:\\WINDOWS\\system32",                // systemFolder
};

// stat follows links, so a link to a folder counts as one. A path that cannot be examined gives
// false, the same as one that is absent.
bool IsFolder(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Takes files and folders alike, where IsFile and IsFolder each take one kind.
bool Exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

bool ReadBytes(const std::string& path, std::string& bytes)
{
    // Binary mode hands over the bytes as stored, line ends included, which CheckGbk needs for its
    // line and column numbers.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The host's name of the GBK path `gbk` below the pack folder: the build machine names its files
// in UTF-8 with '/' between the components, as rarpack reads them. False when the bytes are no GBK.
bool HostPath(const std::string& gbk, std::string& host)
{
    std::string utf8;
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in = gbk;
    // Room for the worst case: a GBK character of one or two bytes becomes at most four bytes of
    // UTF-8, so the conversion cannot stop for lack of space. The extra 4 keeps the buffer from
    // being empty for an empty name.
    std::string out(in.size() * 4 + 4, '\0');
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    // iconv answers -1 for an invalid or cut-off sequence. The descriptor is closed before the
    // result is looked at, so both outcomes release it.
    const bool converted = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    if (!converted) return false;
    // outLeft is what iconv left unused. One two-byte character gives a buffer of 12 bytes; if it
    // becomes 3 bytes, outLeft is 9 and the text is cut to 3.
    out.resize(out.size() - outLeft);
    // '\' is a separator only where it begins a character; in UTF-8 it can stand for nothing else.
    for (char& c : out) {
        if (c == '\\') c = '/';
    }
    // Written only on success; after a false answer the caller's string is as it was.
    host = out;
    return true;
}

// A leading run of capitals, digits and '_' before a separator or the end, such as TARGETDRI in
// "TARGETDRI\Help": the shape of a placeholder. Empty when the path begins otherwise.
std::string LeadingPlaceholderShape(const std::string& path)
{
    // A digit counts only after the first character, so the run cannot begin with one.
    size_t end = 0;
    while (end < path.size() && ((path[end] >= 'A' && path[end] <= 'Z') || path[end] == '_' ||
                                 (end > 0 && path[end] >= '0' && path[end] <= '9'))) {
        ++end;
    }
    // A run of one or two characters is taken for something else, such as the drive letter in
    // "C:\Temp", whose run is just "C".
    if (end < 3) return std::string();
    // The run must fill the whole first component: in "WINDIRx\Help" it stops at the 'x', which is
    // no separator, and the answer is empty.
    if (end < path.size() && path[end] != '\\' && path[end] != '/') return std::string();
    return path.substr(0, end);
}

std::string ToLowerAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// `path` as Windows compares it: '\' between components, no trailing separator, ASCII letters in
// one case (the folders compared against hold no other letters).
std::string Comparable(std::string path)
{
    // A plain byte loop will do here: '/' is 0x2F, below the range of GBK second bytes, so it
    // cannot be half of a character.
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return ToLowerAscii(WithoutTrailingSeparators(path, IsGbkLeadByte));
}

// Serves a single Run: problems_ is never emptied, so a second Run on the same object would repeat
// the first one's findings.
class Checker {
public:
    explicit Checker(std::string folder) : folder_(std::move(folder)) {}

    std::vector<std::string> Run()
    {
        // The required files are asked for one after the other without stopping, so one run names
        // all that are missing. The two answers kept decide whether the contents are checked.
        const bool hasDescriptor = RequireFile(kDescriptorFile);
        const bool hasLanguage = RequireFile(kLanguageFile);
        RequireFile("Patch.exe");
        // Must be set before the descriptor is checked, because CheckBelowResource reads it.
        hasResource_ = IsFolder(Path("resource"));
        if (!hasResource_) Problem("resource: the pack has no resource folder at its root");

        if (hasDescriptor) {
            // Looks at the raw bytes apart from the INI reader. A bad byte is told, and the checks
            // of the entries still follow.
            CheckGbk(kDescriptorFile);
            IniFile descriptor(Path(kDescriptorFile), IsGbkLeadByte);
            if (!descriptor.Load()) {
                Problem(std::string(kDescriptorFile) + ": cannot be read");
            } else {
                const IniText& text = descriptor.text();
                CheckResources(text);
                CheckJar(text);
                CheckDeletions(text);
            }
        }
        if (hasLanguage) {
            CheckGbk(kLanguageFile);
            CheckLanguageKeys();
        }
        if (Exists(Path(kDialogTextFile))) CheckGbk(kDialogTextFile);
        return problems_;
    }

private:
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }

    void Problem(std::string text) { problems_.push_back(std::move(text)); }

    // Tells the missing file itself; the answer only lets Run skip checks that would need its
    // contents.
    bool RequireFile(const char* name)
    {
        if (IsFile(Path(name))) return true;
        Problem(std::string(name) + ": the pack has no " + name + " at its root");
        return false;
    }

    // Reads the count `countKey` of `section` as Patch does, and tells a count that disagrees with
    // the numbered entries written (either way). Answers the numbers Patch reads.
    std::int32_t CheckCount(const IniText& text, const char* section, const char* countKey,
                            const std::vector<std::string_view>& prefixes)
    {
        const ListLength length = ReadListLength(text, section, countKey, prefixes);
        // The highest number over all the prefixes, with the key that bears it: resource3 beside
        // path5 gives 5 and "path5". On a tie the earlier prefix keeps its place, as only a larger
        // number replaces it.
        std::int32_t highest = 0;
        std::string highestKey;
        for (std::string_view prefix : prefixes) {
            const std::int32_t last = text.HighestNumberedKey(section, prefix);
            if (last > highest) {
                highest = last;
                highestKey = std::string(prefix) + std::to_string(last);
            }
        }
        const std::string where = Where(section, countKey);
        // The negative count is tested first. With -1 and no entries, highest is 0, which is
        // larger than -1, and the last branch would then speak of a key that does not exist. The
        // chain tells at most one problem per count.
        if (length.declared < 0) {
            Problem(where + ": " + std::to_string(length.declared) + " is no count");
        } else if (length.LargerThanEntries()) {
            Problem(where + ": counts " + std::to_string(length.declared) + " entries, but " +
                    (highest > 0 ? "the section's last is " + highestKey : std::string("the section holds none")));
        } else if (highest > length.declared) {
            // For example, a count of 2 with a name3 in the section.
            Problem(where + ": counts " + std::to_string(length.declared) + " entries, but the section holds " +
                    highestKey + ", which Patch never reads");
        }
        // The callers go through entries 1 to this number, so a disagreement told above does not
        // stop the entries from being checked.
        return length.read;
    }

    static std::string Where(const std::string& section, const std::string& key)
    {
        return std::string(kDescriptorFile) + " [" + section + "] " + key;
    }

    // Whether `relative` (GBK, below the resource folder) names a file or folder of the pack; the
    // problem is told when it does not.
    bool CheckBelowResource(const std::string& where, const std::string& relative, bool folderAllowed)
    {
        // Judged on the GBK text before the disk is touched, so a path refused here is never
        // looked up.
        if (!StaysInsideFolder(relative, IsGbkLeadByte)) {
            Problem(where + ": " + relative + " leaves the resource folder; Patch passes it over");
            return false;
        }
        std::string host;
        if (!HostPath(relative, host)) {
            Problem(where + ": " + relative + " is no GBK text");
            return false;
        }
        // Run has already told that the folder is missing; stopping here avoids a further problem
        // for every entry. The two tests of the text above are made all the same.
        if (!hasResource_) return false;
        const std::string path = Path("resource/" + host);
        // A resource entry may name a file or a folder, while the jar must be a regular file.
        const bool present = folderAllowed ? Exists(path) : IsFile(path);
        if (!present) {
            Problem(where + ": names resource\\" + relative + ", which the pack does not have");
            return false;
        }
        return true;
    }

    // Expands `path` as Patch does and answers why Patch refuses the target; empty when it takes
    // it. `expanded` receives the path as the machine would see it.
    static std::string TargetRefusal(const std::string& path, std::string& expanded)
    {
        // Set first, so that on the early refusal below it holds the path unexpanded rather than
        // an old value.
        expanded = path;
        // Only a path without a known placeholder is searched for something that looks like one. A
        // misspelling such as TARGETDRI then gets a message that names it, instead of the general
        // one about absolute paths.
        if (FirstPlaceholderIn(path, IsGbkLeadByte) == Placeholder::None) {
            const std::string shape = LeadingPlaceholderShape(path);
            if (!shape.empty()) {
                return "begins with " + shape +
                       ", which is no placeholder (TARGETDIR, WINDIR, WINSYSTEMDIR, WINFONTSDIR, JAVA_HOME)";
            }
        }
        ExpandPlaceholdersWith(expanded, kMachineFolders, IsGbkLeadByte);
        if (!IsAbsoluteWithoutParentStep(expanded, IsGbkLeadByte)) {
            return "is no absolute path without \"..\" once its placeholder is expanded (" + expanded +
                   "); Patch passes it over";
        }
        return std::string();
    }

    void CheckResources(const IniText& text)
    {
        // Both prefixes share one count, so a resource or a path numbered beyond it is told.
        const std::int32_t count = CheckCount(text, "resource", "resource_num", {"resource", "path"});
        // CheckCount has dealt with the declared number, so the reader gets the resulting count
        // for both fields.
        for (const ResourceEntry& entry : ReadResourceEntries(text, ListLength{count, count})) {
            const std::string number = std::to_string(entry.number);
            const std::string resourceWhere = Where("resource", "resource" + number);
            const std::string pathWhere = Where("resource", "path" + number);
            // Source and target are checked independently, so one entry can bring two problems.
            // The text "0" stands for a missing value here and in the other sections.
            if (entry.resource == "0") {
                Problem(resourceWhere + ": missing (or 0); Patch passes entry " + number + " over");
            } else {
                // The answer is not needed, as the problem has been recorded by then.
                CheckBelowResource(resourceWhere, entry.resource, true);
            }
            if (entry.path == "0") {
                Problem(pathWhere + ": missing (or 0); Patch passes entry " + number + " over");
            } else {
                std::string expanded;
                // Targets lie on the user's machine, so only their text is judged; nothing is
                // looked up.
                const std::string refusal = TargetRefusal(entry.path, expanded);
                if (!refusal.empty()) Problem(pathWhere + ": " + entry.path + " " + refusal);
            }
        }
    }

    void CheckJar(const IniText& text)
    {
        const std::string jar = text.GetString("jar", "name", "0");
        // Without a jar name the jar step is off, and the package section is not examined at all.
        if (jar == "0") return;
        // A jar that is missing does not end the check: the package names below are still gone
        // through.
        CheckBelowResource(Where("jar", "name"), jar, false);
        const std::int32_t count = CheckCount(text, "package", "count", {"name"});
        // Goes on after a missing name although Patch would stop there, so that all the gaps are
        // told at once.
        for (std::int32_t n = 1; n <= count; ++n) {
            const std::string key = "name" + std::to_string(n);
            if (text.GetString("package", key, "0") == "0") {
                // Patch stops the run with message 208 at this entry.
                Problem(Where("package", key) + ": missing (or 0); Patch stops the jar step there");
            }
        }
    }

    // The tests of an entry run in order and the first that fails ends them, so each entry brings
    // at most one problem. The later tests rely on the earlier ones: the folders are compared only
    // for a target that expanded to an absolute path.
    void CheckDeletions(const IniText& text)
    {
        const std::int32_t count = CheckCount(text, "delfile", "delfile_num", {"file"});
        for (std::int32_t n = 1; n <= count; ++n) {
            const std::string key = "file" + std::to_string(n);
            const std::string where = Where("delfile", key);
            const std::string path = text.GetString("delfile", key, "0");
            if (path == "0") {
                Problem(where + ": missing (or 0); Patch passes it over");
                continue;
            }
            // Searching bytes is enough, since '*' and '?' lie below the range of GBK second
            // bytes.
            if (path.find_first_of("*?") != std::string::npos) {
                Problem(where + ": " + path + " holds a wildcard; Patch refuses it");
                continue;
            }
            std::string expanded;
            const std::string refusal = TargetRefusal(path, expanded);
            if (!refusal.empty()) {
                Problem(where + ": " + path + " " + refusal);
                continue;
            }
            const std::string comparable = Comparable(expanded);
            // A drive's root has lost its separator in Comparable, so "C:\" arrives here as "c:".
            if (comparable.size() == 2 && comparable[1] == ':') {
                Problem(where + ": " + path + " names a whole drive; Patch refuses it");
                continue;
            }
            // The suite's folder, Windows' folders and the Java runtime, and every folder above them.
            for (const std::string& kept : {kMachineFolders.installDir, kMachineFolders.windowsFolder,
                                            kMachineFolders.windowsFolder + "\\Fonts", kMachineFolders.systemFolder,
                                            kMachineFolders.javaHome}) {
                const std::string folder = Comparable(kept);
                // Refuses the kept folder itself or one above it. "c:\program files" has 16
                // characters and the suite's folder has a backslash at index 16, so it is refused;
                // "c:\prog" is also a prefix, but 'r' follows it, so it passes. The size test
                // comes first and keeps that index inside the string. Folders below a kept one are
                // not refused by this comparison.
                if (folder == comparable ||
                    (folder.size() > comparable.size() && folder.compare(0, comparable.size(), comparable) == 0 &&
                     folder[comparable.size()] == '\\')) {
                    Problem(where + ": " + path + " names a folder the suite or Windows needs; Patch refuses it");
                    // One match is enough: C:\WINDOWS would also match as the parent of Fonts and
                    // of system32.
                    break;
                }
            }
        }
    }

    void CheckLanguageKeys()
    {
        IniFile texts(Path(kLanguageFile), IsGbkLeadByte);
        if (!texts.Load()) {
            Problem(std::string(kLanguageFile) + ": cannot be read");
            return;
        }
        // Given as the default so that an absent key can be told from one with an empty value; an
        // empty default would make the two look alike.
        const std::string missing = "\x01";
        // Driven by the list of codes, not by the file: a code 208 would ask for the key sz208,
        // and keys of the file outside the list are not looked at.
        for (int code : kLanguageTextCodes) {
            const std::string key = "sz" + std::to_string(code);
            const std::string value = texts.text().GetString(kLanguageCode, key, missing);
            const std::string where = std::string(kLanguageFile) + " [" + kLanguageCode + "] " + key;
            if (value == missing) {
                Problem(where + ": missing; Patch would show an empty text");
            } else if (value.empty()) {
                Problem(where + ": empty; Patch would show an empty text");
            }
        }
    }

    // Tells every line of `name` that is no GBK text: a byte 0x80 or 0xFF, or a lead byte
    // without its second byte. The line is named by its number and the section and key it holds.
    void CheckGbk(const char* name)
    {
        std::string bytes;
        if (!ReadBytes(Path(name), bytes)) {
            Problem(std::string(name) + ": cannot be read");
            return;
        }
        std::string section;
        size_t lineNumber = 0;
        size_t start = 0;
        while (start < bytes.size()) {
            size_t end = bytes.find('\n', start);
            // The last line may lack its line feed; it then runs to the end of the bytes.
            if (end == std::string::npos) end = bytes.size();
            std::string_view line(bytes.data() + start, end - start);
            // Without this, a lead byte at the end of a line would have the carriage return after
            // it instead of nothing.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            ++lineNumber;
            const size_t first = line.find_first_not_of(" \t\r\n\v\f");
            const std::string_view trimmed = first == std::string_view::npos ? std::string_view() : line.substr(first);
            std::string key;
            if (!trimmed.empty() && trimmed.front() == '[') {
                // ']' can be the second byte of a GBK character, so the search needs the lead-byte
                // test.
                const size_t close = FindDelimiter(trimmed, ']', IsGbkLeadByte);
                // In "[resource]" the bracket is at index 9, which gives the 8 characters between.
                // Without a closing bracket, the rest of the line is taken. The name stays in
                // force until the next header.
                section = std::string(trimmed.substr(1, close == std::string_view::npos ? std::string_view::npos
                                                                                         : close - 1));
            } else if (!trimmed.empty() && trimmed.front() != ';') {
                const size_t equals = FindDelimiter(trimmed, '=', IsGbkLeadByte);
                // A line without '=' leaves the key empty, and a problem in it is then placed by
                // its section alone.
                if (equals != std::string_view::npos) key = std::string(trimmed.substr(0, equals));
                while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
            }
            for (size_t i = 0; i < line.size(); ++i) {
                const unsigned char byte = static_cast<unsigned char>(line[i]);
                if (byte < 0x80) continue;
                if (IsGbkLeadByte(byte) && i + 1 < line.size() &&
                    IsGbkTrailByte(static_cast<unsigned char>(line[i + 1]))) {
                    // Steps over the second byte, which must not be judged as the start of a
                    // character.
                    ++i;
                    continue;
                }
                std::string where = std::string(name) + " line " + std::to_string(lineNumber);
                if (!section.empty() || !key.empty()) where += " [" + section + "]";
                if (!key.empty()) where += " " + key;
                char hex[8];
                std::snprintf(hex, sizeof hex, "0x%02X", byte);
                // The column counts bytes from 1 on the untrimmed line, so leading blanks are
                // included and a double-byte character takes two.
                Problem(where + ": is no GBK text (byte " + hex + " at column " + std::to_string(i + 1) + ")");
                // One problem per line: after a bad byte it is uncertain where the next character
                // begins, so further findings could be false.
                break;
            }
            start = end + 1;
        }
    }

    std::string folder_;
    // Whether the resource folder exists; false until Run has looked.
    bool hasResource_ = false;
    // In the order found, which is the order they are printed in.
    std::vector<std::string> problems_;
};

}  // namespace

std::vector<std::string> CheckPackFolder(const std::string& folder)
{
    // A new Checker for each call, so calls share no findings.
    return Checker(folder).Run();
}
