#pragma once
// Changes to the file system and programs run on Patch's behalf. Each routine blocks until its
// work (or the program it started) is done; problems go to the log, and attribute failures
// also show the system's error text.

#include <string>

// Makes the attributes of `path` normal (files and folders alike). False, after the system's
// error box and the log entry "Set file attribute failed, \nfile name:%s", when that fails
// (a missing path included).
bool ClearFileAttributes(const std::string& path);

// Deletes every file and subfolder inside `folder`, not the folder itself, in search order.
// Stops at the first entry that cannot be deleted (logged "Delete file section failed, file: %s")
// and answers false; what was deleted before stays deleted. A link inside the tree (junction or
// symbolic link) is removed as a link: it is not entered, and its attributes are not cleared,
// since both would reach what it points to.
bool DeleteFolderContents(const std::string& folder);

// Removes the subfolders below `folder` that hold no files at any depth; the folder itself
// stays. True when `folder` directly holds at least one file. A folder link is never entered: it
// is removed as a link, and what it points to stays as it is.
bool RemoveEmptyFolders(const std::string& folder);

// Creates `path` and every missing folder above it (the drive part "C:\" is skipped). False,
// with "Create Directory %s failed, error code: %d" in the log, when a folder cannot be made.
bool CreateFolderChain(const std::string& path);

// Starts `commandLine` (parsed by the system) and waits for it without a time limit. True when
// it could be started; its exit code is not looked at.
bool RunAndWait(const std::string& commandLine);

// Shell-executes `file` with `parameters`, hidden, no shell error dialogs. With `showErrors`,
// a failed start shows "shell execute failed!" and a failed wait "wait failed!" (caption "error").
// With `wait`, waits for the program without a time limit. True on success.
bool ShellRunAndWait(const std::string& file, const std::string& parameters, bool showErrors, bool wait);

// Expands the packed archive `packed` into the jar `jar` with the suite's own unpack tool
// (installDir\Jre\bin\unpack200.exe). False, with "File %s does not exists" in the log, when the
// suite has no such tool; otherwise whether the tool could be run.
bool RunUnpack(const std::string& packed, const std::string& jar);
