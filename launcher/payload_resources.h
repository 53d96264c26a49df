#pragma once
// The payload the launcher carries: four binary resources of the type "RC_BINARYTYPE" (the
// archive with Patch and the pack, the cleanup library, DialogText.ini and the extractor), and
// their writer.

#include <windows.h>

#include <string>

// The resource type of every payload resource.
inline constexpr char kPayloadType[] = "RC_BINARYTYPE";

// How much of a resource one write call takes: a single write of a 100 MB archive can fail on
// 32-bit systems for want of kernel memory, however much room the disk has.
inline constexpr DWORD kPayloadChunk = 4 * 1024 * 1024;

// Writes the payload resource `id` of `module` to `path`, replacing a file of that name, straight
// from the mapped resource (no copy in memory) in writes of at most kPayloadChunk bytes. Answers
// true when the whole resource is in the file and the file closed cleanly. Answers false, with
// `error` the system's code of the call that failed, when the resource is missing
// (ERROR_RESOURCE_DATA_NOT_FOUND), the file cannot be created, a write fails or falls short (a
// full disk) or the close fails; a file it created is then deleted again, so no partial payload
// file stays behind for a later step to take for a whole one.
bool WriteResourceFile(HMODULE module, int id, const std::string& path, DWORD& error);
