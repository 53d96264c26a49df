#pragma once
// The build's check of a pack folder: reads the folder the way Patch reads it on the user's
// machine (the same INI dialect, the same readers of the descriptor's numbered lists, the same
// placeholder and path rules) and answers every problem a release engineer must fix before the
// pack ships. Portable; runs on the build machine.

#include <string>
#include <vector>

// Every problem of the pack folder `folder`, one line each, naming the file and the section and
// key ("patch.ini [resource] resource3: ..."); empty for a pack Patch can install as written.
// Nothing in the folder is changed.
std::vector<std::string> CheckPackFolder(const std::string& folder);
