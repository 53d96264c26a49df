#pragma once
// The removal of the launcher's working folder, as the cleanup library does it once Patch has
// ended. Nothing is reported: the library has no one to tell, and what cannot be removed stays.

// Removes `folder` (an existing folder, no trailing backslash) with everything in it, depth
// first. Read-only, hidden and system entries are made normal first so that they can go. A
// junction or symbolic link inside is removed as a link and never entered, so what it points to
// stays as it is. An entry whose name begins with a dot is kept, and with it every folder above
// it up to `folder`: the working folder's owners mark what must stay that way (".keep"). A
// folder that cannot be searched is left as it is, and an entry whose path would not fit the
// ANSI calls' MAX_PATH is passed over rather than acted on under a cut name.
void DeleteTree(const char* folder);
