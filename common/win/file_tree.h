#pragma once
// Questions and changes about files and folder trees that every program of the system needs.
// They answer true or false and say nothing themselves: the programs write their own log lines
// and show their own boxes. A junction or symbolic link inside a tree is never followed: it
// belongs to someone else, so it is removed as a link and what it points to stays as it is.

#include <windows.h>

#include <functional>
#include <string>

// Whether a file search for `path` finds a file or folder. The path may hold wildcards; a
// plain folder counts; a bare drive root ("C:\") is not found by a file search.
bool FileExists(const std::string& path);

// Whether `path` names exactly one existing file or folder: no wildcards, a length the ANSI calls
// take (under MAX_PATH), text that is valid in the ANSI code page (no lone lead byte at its end),
// and the system knows its attributes. A path that fails any of these is not there.
bool ExactPathExists(const std::string& path);

// Whether a search entry is "." or "..".
bool IsDotEntry(const char* name);

// Whether a search entry is a junction or symbolic link.
bool IsLinkEntry(const WIN32_FIND_DATAA& entry);

// Removes the link `path` itself (the search `entry` of it), never what it points to.
bool RemoveLinkEntry(const std::string& path, const WIN32_FIND_DATAA& entry);

// Deletes every file and subfolder inside `folder`, not the folder itself, in search order.
// `prepare` runs on every entry that is not a link before it is removed (it makes read-only
// entries removable; its answer is not consulted). Stops at the first entry that cannot be
// removed, stores its path in `failedEntry` and answers false; what was deleted before stays
// deleted. A folder that cannot be searched counts as empty.
bool DeleteFolderContents(const std::string& folder, const std::function<void(const std::string&)>& prepare,
                          std::string& failedEntry);

// Removes the subfolders below `folder` that hold no files at any depth; the folder itself
// stays. True when `folder` directly holds at least one file. A folder link is removed as a
// link, and what it points to stays as it is.
bool RemoveEmptyFolders(const std::string& folder);

// Removes from `folder` (and, with `belowToo`, from every folder below it, links not entered) the
// temporaries CopyFileThroughTemporary leaves when its process is killed in the middle of a copy
// (~tvp<process><n>.tmp), where that process has ended. A temporary of a process that still runs
// is its own business and stays. Answers how many were removed.
int RemoveLeftoverTemporaries(const std::string& folder, bool belowToo);

// Copies `source` to a temporary file beside `target` and moves it over `target`, so that a full
// disk or a read error during the copy leaves the old target whole, and a target that cannot be
// replaced (locked by another program, access denied) stays as it was. The temporary
// (~tvp<process><n>.tmp) never outlives a failure. False on failure, with the last error of the
// call that failed.
bool CopyFileThroughTemporary(const std::string& source, const std::string& target);
