#pragma once
// Patch's changes to the file system and the programs it runs, with Patch's own log lines and
// boxes around the shared routines of common/win (file_tree.h, processes.h), which it also uses
// as they are (RemoveEmptyFolders, RunAndWait). Each routine blocks until its work (or the
// program it started) is done.

#include <string>

struct RunContext;

// Makes the attributes of `path` normal (files and folders alike). A path that does not exist
// has none to clear: true, without a word. False, after the system's error box and the log entry
// "Set file attribute failed, \nfile name:%s", when an existing path's attributes cannot be set.
bool ClearFileAttributes(const RunContext& context, const std::string& path);

// Deletes every file and subfolder inside `folder`, not the folder itself, in search order,
// clearing each entry's attributes first. Stops at the first entry that cannot be deleted
// (logged "Delete file section failed, file: %s") and answers false; what was deleted before
// stays deleted. A link inside the tree (junction or symbolic link) is removed as a link: it is
// not entered, and its attributes are not cleared, since both would reach what it points to.
bool DeleteFolderContents(const RunContext& context, const std::string& folder);

// Creates `path` and every missing folder above it (the drive part "C:\" is skipped); a folder
// that is there already is no failure. False, with "Create Directory %s failed, error code: %d"
// in the log, when a folder cannot be made.
bool CreateFolderChain(const RunContext& context, const std::string& path);

// Shell-executes `file` with `parameters`, hidden, no shell error dialogs. With `showErrors`,
// a failed start shows "shell execute failed!" and a failed wait "wait failed!" (caption "error").
// With `wait`, waits for the program without a time limit. True on success.
bool ShellRunAndWait(const std::string& file, const std::string& parameters, bool showErrors, bool wait);
