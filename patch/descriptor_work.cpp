/*
 * Decides whether a pack's descriptor asks for any work and turns its resource entries into source
 * and target paths. CheckDescriptorWork looks for a version change, a jar and a deletion entry
 * first, and builds a ResourcePlan only when none of them settles the answer. ReadResourcePlan
 * puts the entries through successive tests: one that passes becomes a pair, one that fails
 * becomes a log line, and only a placeholder that cannot be expanded ends the reading early.
 */
#include "patch/descriptor_work.h"

#include <string.h>

#include "common/ini/ini_file.h"
#include "common/text/format.h"
#include "common/win/ansi.h"
#include "patch/descriptor_versions.h"
#include "patch/run_context.h"
#include "patch/system_queries.h"

namespace {

std::string EntryName(const ResourceEntry& entry)
{
    // Number 3 gives "resource3->path3", with the double quotes as part of the text.
    const std::string number = std::to_string(entry.number);
    return "\"resource" + number + "->path" + number + "\"";
}

bool HasDeletionEntry(DescriptorFile& descriptor)
{
    const ListLength length = ReadListLength(descriptor, "delfile", "delfile_num", {"file"});
    for (std::int32_t n = 1; n <= length.read; ++n) {
        // A number without a file key reads as "0", and the search goes on to the next one.
        if (descriptor.GetString("delfile", "file" + std::to_string(n), "0") != "0") return true;
    }
    return false;
}

}  // namespace

bool ReadResourcePlan(const RunContext& context, IniFile& file, ResourcePlan& plan)
{
    DescriptorFile descriptor(file);
    plan.length = ReadListLength(descriptor, "resource", "resource_num", {"resource", "path"});
    for (const ResourceEntry& entry : ReadResourceEntries(descriptor, plan.length)) {
        if (!entry.Complete()) {
            // A broken entry is passed over; the rest of the pack still installs.
            plan.skips.push_back("parse resource section " + EntryName(entry) + "form patch.ini file failed.");
            continue;
        }
        // Tested before the name is joined to the resource folder below, so that a pair's source
        // cannot point elsewhere on the disk.
        if (!StaysInsideFolder(entry.resource, IsAnsiLeadByte)) {
            plan.skips.push_back(FormatText("!parse resource section %s: resource %s leaves the pack's resource "
                                            "folder, skipped.",
                                            EntryName(entry).c_str(), entry.resource.c_str()));
            continue;
        }
        std::string target = entry.path;
        // The absolute-path test has to follow the expansion, because a target that begins with a
        // placeholder is not yet a full path. On false the plan keeps the pairs gathered so far,
        // so a caller must not act on it.
        if (!ExpandPlaceholders(context, target)) return false;
        if (!IsAbsoluteWithoutParentStep(target, IsAnsiLeadByte)) {
            plan.skips.push_back(FormatText("!parse resource section %s: target %s is no absolute path without "
                                            "\"..\", skipped.",
                                            EntryName(entry).c_str(), target.c_str()));
            continue;
        }
        // Source and target are neighbours in one flat list, so the two pushes belong together:
        // the first accepted entry fills indexes 0 and 1, the second 2 and 3.
        plan.pairs.push_back(context.programFolder + "\\resource\\" + entry.resource);
        plan.pairs.push_back(target);
    }
    return true;
}

DescriptorWork CheckDescriptorWork(const RunContext& context)
{
    IniFile file(DescriptorPath(context), IsAnsiLeadByte);
    if (!file.Load()) return DescriptorWork::None;
    DescriptorFile descriptor(file);
    if (_stricmp(descriptor.GetString("version", "new_tvo_version", "0").c_str(), "0") != 0) {
        return DescriptorWork::Some;
    }
    if (descriptor.GetString("jar", "name", "0") != "0") return DescriptorWork::Some;
    if (HasDeletionEntry(descriptor)) return DescriptorWork::Some;
    ResourcePlan plan;
    if (!ReadResourcePlan(context, file, plan)) return DescriptorWork::NoSystemFolder;
    // Entries passed over do not count as work: three entries that all fail their tests give None.
    // Their log lines go with the local plan.
    return plan.pairs.empty() ? DescriptorWork::None : DescriptorWork::Some;
}
