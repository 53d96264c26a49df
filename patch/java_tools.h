#pragma once
// The Java runtime tools Patch changes the suite's archives with. They are outside the system:
// each is started hidden through the shell with its full path in double quotes and waited for
// without a time limit; their exit codes are never examined, so success only means the tool
// could be started. What Patch relies on:
// - "jar xf <patch jar>" with the pack folder current puts the jar's entries, with their
//   folders, below the pack folder;
// - "jar uf <suite jar> -C <pack folder> <package>" replaces or adds that package's files in the
//   suite's main jar;
// - "unpack200 <packed> <jar>" leaves the expanded jar at the jar path when it ends.

#include <string>

struct RunContext;

// The jar tool: below the runtime folder, else the one shipped in the pack folder.
inline constexpr const char kRuntimeJarTool[] = "\\bin\\jar.exe";
inline constexpr const char kPackJarTool[] = "\\jar.exe";
// The unpack tool is always the suite's own runtime's, below the install folder.
inline constexpr const char kUnpackTool[] = "\\Jre\\bin\\unpack200.exe";

// Expands the packed archive `packed` into the jar `jar` with the suite's own unpack tool
// (installDir\Jre\bin\unpack200.exe). False, with "File %s does not exists" in the log, when the
// suite has no such tool; otherwise whether the tool could be run.
bool RunUnpack(const RunContext& context, const std::string& packed, const std::string& jar);
