#pragma once
// What a pack's descriptor gives a run to do, read the way the run reads it, so that start-up can
// refuse a pack that would install nothing and the resource step acts only on entries it may.

#include <string>
#include <vector>

#include <cstdint>
#include <string_view>

#include "common/ini/ini_file.h"
#include "patch/descriptor_rules.h"

struct RunContext;

// The descriptor file as the readers of descriptor_rules.h look it up: every lookup reads the
// file again, so each value is the one on disk at that moment.
class DescriptorFile {
public:
    explicit DescriptorFile(IniFile& file) : file_(file) {}

    std::string GetString(std::string_view section, std::string_view key, const std::string& defaultValue)
    {
        return file_.GetFileString(std::string(section), std::string(key), defaultValue);
    }
    std::int64_t GetInt64(std::string_view section, std::string_view key, std::int64_t defaultValue)
    {
        return file_.Load() ? file_.text().GetInt64(section, key, defaultValue) : defaultValue;
    }
    std::int32_t HighestNumberedKey(std::string_view section, std::string_view prefix)
    {
        return file_.Load() ? file_.text().HighestNumberedKey(section, prefix) : 0;
    }

private:
    IniFile& file_;
};

// The [resource] entries a run acts on.
struct ResourcePlan {
    ListLength length;               // resource_num as written and as bounded by the entries present
    std::vector<std::string> pairs;  // source, target, source, target ...
    std::vector<std::string> skips;  // the log line of every entry passed over, in entry order
};

// Reads the [resource] entries 1 .. resource_num of the descriptor file for the run of `context`. An entry
// that misses a key, whose resource leaves the pack's resource folder, or whose target is no
// absolute path without ".." once its placeholder is expanded, is passed over with its log line.
// False, after GetSystemFolder's box, when a target names WINSYSTEMDIR and the system cannot name
// that folder: the run must stop then.
bool ReadResourcePlan(const RunContext& context, IniFile& descriptor, ResourcePlan& plan);

enum class DescriptorWork {
    Some,            // a version change, a resource entry the run acts on, a jar or a deletion entry
    None,            // nothing, or the descriptor is missing or cannot be read
    NoSystemFolder,  // a target names WINSYSTEMDIR and the system cannot name it (its box is shown)
};

// Whether the pack's descriptor (programFolder\patch.ini) gives a run anything to do.
DescriptorWork CheckDescriptorWork(const RunContext& context);
