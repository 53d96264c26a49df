#pragma once
// What `UnRAR.exe x <archive> <destination>` does. The archive's headers are all read and
// checked first, and so is every folder below the destination that already exists, so an archive
// the extractor refuses writes nothing. Then every entry is written below the destination: names
// converted from GBK (code page 936) whatever the machine's ANSI code page, folders created as
// needed, each file written to a temporary name beside its target, its CRC checked, and moved
// over the target; a failed entry leaves no file under its real name. Folders get their
// attributes and times after their content.

#include <windows.h>

#include <string>

#include "tools/unrar/exit_codes.h"

// How an extraction ended: the exit code, the entry it stopped at (empty when none), what went
// wrong, and the Windows error of the call that failed (0 when no call failed).
struct ExtractionResult {
    ExitCode code = ExitCode::kSuccess;
    std::wstring entry;
    std::wstring message;
    DWORD error = 0;
    unsigned files = 0;
    unsigned folders = 0;
};

// Extracts the archive at `archivePath` below `destination` (created, with the folders above it,
// when missing). Prints nothing: the caller reports the answer.
ExtractionResult ExtractArchive(const std::wstring& archivePath, const std::wstring& destination);
