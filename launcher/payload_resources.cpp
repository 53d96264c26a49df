/*
 * Copies a resource of the module into a file, in pieces and without a buffer of its own.
 * WriteResourceFile maps the resource before it creates the file, so a missing resource leaves an
 * existing file of that name untouched.
 */
#include "launcher/payload_resources.h"

#include <algorithm>

#include "common/win/unique_resource.h"

namespace {

// The bytes of one resource, mapped with the module: valid while the module is loaded, never
// freed by hand.
struct MappedResource {
    const char* bytes = nullptr;
    DWORD size = 0;
};

bool MapResource(HMODULE module, int id, MappedResource& mapped)
{
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), kPayloadType);
    if (found == nullptr) return false;
    HGLOBAL loaded = LoadResource(module, found);
    if (loaded == nullptr) return false;
    mapped.bytes = static_cast<const char*>(LockResource(loaded));
    mapped.size = SizeofResource(module, found);
    // A null pointer passes only with size 0, where WriteAll never reads from it.
    return mapped.bytes != nullptr || mapped.size == 0;
}

bool WriteAll(HANDLE file, const MappedResource& mapped)
{
    DWORD done = 0;
    while (done < mapped.size) {
        // A resource of 9 MB goes out as 4, 4 and 1 MB.
        const DWORD chunk = std::min(kPayloadChunk, mapped.size - done);
        DWORD written = 0;
        if (!WriteFile(file, mapped.bytes + done, chunk, &written, nullptr)) return false;
        // A short write can still report success and set no error, so the code is set here for
        // WriteResourceFile to read.
        if (written != chunk) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        done += written;
    }
    return true;
}

}  // namespace

bool WriteResourceFile(HMODULE module, int id, const std::string& path, DWORD& error)
{
    MappedResource mapped;
    if (!MapResource(module, id, mapped)) {
        error = ERROR_RESOURCE_DATA_NOT_FOUND;
        return false;
    }
    UniqueHandle file(
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        error = GetLastError();
        return false;
    }
    // A close can be the first report of a write the system deferred.
    if (WriteAll(file.get(), mapped) && file.close()) return true;
    // Read first, since closing and deleting can change the last error. The handle is closed
    // before the delete because the file was opened without sharing.
    error = GetLastError();
    file.reset();
    DeleteFileA(path.c_str());
    return false;
}
