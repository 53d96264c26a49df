#pragma once
// Section names, keys and key prefixes as a careless reader of an input's first lines would take
// them, so that a fuzz target's lookups and writes hit the input's own names. The prefixes are
// the keys without their trailing digits, as the readers of numbered lists ask for them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/text/ascii.h"

struct FuzzNames {
    std::vector<std::string> sections{"version", ""};
    std::vector<std::string> keys{"new_tvo_version", ""};
    std::vector<std::string> prefixes{"file"};
};

inline FuzzNames FuzzNamesFrom(const std::vector<std::string>& lines)
{
    FuzzNames names;
    for (std::size_t i = 0; i < lines.size() && i < 8; ++i) {
        const std::string_view line = lines[i];
        const std::size_t open = line.find('[');
        const std::size_t close = line.find(']');
        if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
            names.sections.emplace_back(line.substr(open + 1, close - open - 1));
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        names.keys.emplace_back(line.substr(0, equals));
        std::string_view prefix = Trim(line.substr(0, equals));
        while (!prefix.empty() && prefix.back() >= '0' && prefix.back() <= '9') {
            prefix.remove_suffix(1);
        }
        names.prefixes.emplace_back(prefix);
    }
    return names;
}
