#pragma once
// The launcher's workspace: the temporary folder, the private working folder below it, the
// free-space test for the drive that holds it, and the two removals the launcher does itself
// (the suite's upgrade marker and, when a run stops after the folder was made, the working
// folder). Each step writes its own log entries.

#include <cstdint>
#include <string>

struct LaunchContext;

// The environment variable named "TEMP" as the launcher takes it: false, with `value` empty,
// when it is missing, empty, or 260 bytes or longer (a path the ANSI calls cannot take).
bool ReadTempVariable(std::string& value);

// Fills tempFolder, workFolder, dialogTextPath and extractorPath of `launchContext`: the TEMP
// folder (created, one level, when missing) and a new private working folder
// TEMP\TavoPatch<n>, whose numbers come from a generator seeded with `seed` (the calendar time
// in seconds). A name that is taken already is never used, whatever it holds: another number is
// drawn, up to kWorkFolderDraws times, so that files planted in a folder of the expected name
// cannot run with the installer's rights. Answers false after the log entry of the step that
// failed.
bool PrepareWorkspace(LaunchContext& launchContext, uint32_t seed);

// The room the run needs: three times the size of the launcher's executable, named by the
// process's `commandLine` (ExecutablePathFromCommandLine). When the file cannot be opened,
// measured or closed: the upgrade marker is removed, the error is logged, and the need is 0.
uint64_t SpaceNeeded(const LaunchContext& launchContext, const std::string& commandLine);

// Whether the volume of workFolder has at least `need` bytes free for the calling user; logs the
// free space, and the shortage. A failed query counts as no free space.
bool HasRoomFor(const LaunchContext& launchContext, uint64_t need);

// Deletes installDir\Upgrade\OnUpgrade.ini when it is there. False, after its log entry, only
// when it is there and cannot be deleted.
bool RemoveUpgradeMarker(const LaunchContext& launchContext);

// Deletes everything inside `folder`, depth first, without changing attributes (read-only files
// stay) and without following a junction or symbolic link (a link is removed as a link). True
// when everything went; the folder itself stays.
bool DeleteFolderTree(const std::string& folder);

// Removes workFolder with everything in it: the run stops and nothing of it is to stay. The
// process's current folder is moved to the temporary folder first, since a folder that is a
// process's current folder cannot be removed; a file still in use is retried for up to a second.
void RemoveWorkFolder(const LaunchContext& launchContext);
