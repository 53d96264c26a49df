#pragma once
// The checks start-up makes before anything is changed: whether the patch fits the installed
// suite and its Java runtime (the version gate), and whether the disks have room. Each shows its
// own message when it refuses.

#include <cstdint>
#include <string>

struct RunContext;

// The integer value of `key` in `section` of the pack's patch.ini: its leading decimal digits,
// 0 when the key is absent, "0" or begins with no digit.
std::int64_t ReadPatchIniNumber(const RunContext& context, const std::string& section, const std::string& key);

// What a refusing check ended with: the message code it showed, or 0 for a refusal without a
// message (a free-space query that failed).
struct CheckRefusal {
    bool refused = false;
    int message = 0;
};

// The version gate: true when the patch may be applied. Refuses with message 216 (no Java
// runtime for the patch), 103 (the suite has this version already; the upgrade marker is removed
// first) or 203 (the installed version is not one the patch applies to).
bool CheckVersionGate(const RunContext& context, CheckRefusal& refusal);

// The disk check: true when the system drive and the suite's drive have the megabytes [space]
// asks for (system_drive, 5 when absent; tvo_dir, 30 when absent), added up when the suite lies
// on the system drive. Refuses with message 101 when they do not, and without a message when a
// free-space query fails or a drive has under one megabyte.
bool CheckDiskSpace(const RunContext& context, CheckRefusal& refusal);
