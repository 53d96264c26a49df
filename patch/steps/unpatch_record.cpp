// The rollback record of the files a run added: one commented block per run in
// installDir\System\unpatch.ini, numbered on from the runs before.
#include "patch/steps/patch_job.h"

#include <windows.h>

#include <cstdint>
#include <string_view>

#include "common/ini/ini_file_io.h"
#include "common/suite/installed_suite.h"
#include "common/text/ascii.h"
#include "common/win/ansi.h"
#include "patch/descriptor_versions.h"
#include "patch/patch_log.h"
#include "patch/run_context.h"
#include "patch/unpatch_record.h"

namespace {

constexpr char kFilesSection[] = "files";
constexpr char kCountKey[] = "file_count";
constexpr char kEntryPrefix[] = "file";

// Whether a lookup takes `line` for a section header (and so for the end of the section before).
bool BeginsSection(std::string_view line)
{
    const std::string_view trimmed = TrimLeft(line);
    return !trimmed.empty() && trimmed.front() == '[';
}

// Whether `line` is a header of [files] as a lookup reads headers: the name up to the first ']'
// that is no second byte of a character, trimmed.
bool IsFilesHeader(std::string_view line)
{
    if (!BeginsSection(line)) return false;
    const std::string_view inside = TrimLeft(line).substr(1);
    const size_t close = FindDelimiter(inside, ']', IsAnsiLeadByte);
    return close != std::string_view::npos && Trim(inside.substr(0, close)) == kFilesSection;
}

// The bytes of the record's `lines` with `block` at the end of their first [files] section,
// where every reader looks for the entries. A record without that section (an empty file) gets
// it after what it holds: the header and a count line without a value, which the count fills in.
std::string WithBlock(const std::vector<std::string>& lines, const std::vector<std::string>& block)
{
    size_t insertAt = lines.size();
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (inSection && BeginsSection(lines[i])) {
            insertAt = i;
            break;
        }
        if (!inSection) inSection = IsFilesHeader(lines[i]);
    }
    std::string bytes;
    const auto add = [&bytes](std::string_view line) {
        bytes += line;
        bytes += "\r\n";
    };
    for (size_t i = 0; i < insertAt; ++i) add(lines[i]);
    if (!inSection) {
        add("[files]");
        add(kCountKey);
    }
    for (const std::string& line : block) add(line);
    for (size_t i = insertAt; i < lines.size(); ++i) add(lines[i]);
    return bytes;
}

}  // namespace

bool PatchJob::WriteUnpatchRecord()
{
    const std::string path = context_.installDir + kUnpatchRecord;
    const auto unrecorded = [this, &path]() {
        // Clean mode will not find this run's files: the one place that says so.
        WriteLog(context_, "!!Record new files in " + path + " failed!");
        return false;
    };
    IniFile record(path, IsAnsiLeadByte);
    // A record that is there but cannot be read still lists the files of earlier runs; this run's
    // block alone must not take its place.
    if (!record.Load() && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return unrecorded();
    const IniText& earlier = record.text();

    // The new keys number on from the highest entry the record holds. Its file_count may lag
    // behind its entries (a writer killed between writing them and counting them) or run ahead
    // of them (a damaged count): a key that repeated an old one would be read as the old file, and
    // numbers beyond the entries would leave a gap no reader bounded by the entries crosses.
    std::int32_t number = earlier.HighestNumberedKey(kFilesSection, kEntryPrefix);

    std::vector<std::string> block;
    block.reserve(newFiles_.size() + 2);
    block.emplace_back();
    block.push_back(";  " + UnpatchStamp(UnpatchClockNow()) + " new files added from version " +
                    context_.installedVersion + " to version " + GetNewVersion(context_) + ".");
    for (const std::string& file : newFiles_) block.push_back(kEntryPrefix + std::to_string(++number) + "=" + file);

    std::string bytes = WithBlock(earlier.lines(), block);
    IniText updated(IsAnsiLeadByte);
    updated.Assign(bytes);
    updated.WriteString(kFilesSection, kCountKey, std::to_string(number));
    // The whole record is written once, to a temporary beside it that is then renamed over it: a
    // kill or a full disk leaves the old record or the new one, never a torn one. A read-only
    // record is refused there and keeps what it lists.
    if (!ReplaceIniFileBytes(path, updated.Bytes())) return unrecorded();
    return true;
}
