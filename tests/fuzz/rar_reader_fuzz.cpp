// The payload archive's reader on arbitrary bytes: it must answer (never crash, never hang), every
// entry it accepts must have a name the rules accept and data inside the input, and the entries
// it hands back before a failure must be just as sound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "tools/rarformat/rar_names.h"
#include "tools/rarformat/rar_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    rar::MemorySource source(bytes);
    std::vector<rar::Entry> entries;
    const rar::ReadResult result = rar::ReadArchive(source, entries);
    for (const rar::Entry& entry : entries) {
        if (rar::CheckEntryName(entry.name) != rar::NameProblem::kNone) std::abort();
        if (entry.dataOffset > size || entry.size > size - entry.dataOffset) std::abort();
        if (entry.isFolder && entry.size != 0) std::abort();
    }
    if (result.failure == rar::ReadFailure::kBadName && rar::CheckEntryName(result.name) == rar::NameProblem::kNone) {
        std::abort();
    }
    (void)rar::DescribeReadFailure(result);
    return 0;
}
