#pragma once
// A pack folder as the launcher leaves it, for tests that run the real Patch.exe: Patch.exe beside
// patch.ini, the sample pack's language file (unless told otherwise) and the resource tree, in a
// folder whose path holds a blank and Chinese characters. Removed with everything in it when the
// object goes.

#include <string>

#include "tests/support/temp_folder.h"

class UserRobot;

class PatchPack {
public:
    // Writes `descriptor` as patch.ini.
    explicit PatchPack(const std::string& descriptor, bool withLanguage = true);
    PatchPack(const PatchPack&) = delete;
    PatchPack& operator=(const PatchPack&) = delete;

    // Whether the folder was made as asked.
    bool ok() const { return ok_; }
    const std::string& folder() const { return folder_.path(); }
    std::string patchExe() const { return folder_ / "Patch.exe"; }
    // Writes `bytes` as `name` in the pack folder; below its resource folder.
    bool Add(const std::string& name, const std::string& bytes) const;
    bool AddResource(const std::string& relative, const std::string& bytes) const;

private:
    TempFolder folder_;
    bool ok_ = false;
};

// The shipped text of language key sz<code>, as the sample pack's GBK language file holds it.
std::string ShippedText(int code);

// Runs the pack's Patch with `arguments` after its quoted path, its windows handled by `robot`
// (which watches it before its first instruction), and answers its exit code: -1 when it could
// not be started or did not end within `timeoutMs` (it is then ended).
int RunPatch(const PatchPack& pack, const std::string& arguments, UserRobot& robot, unsigned timeoutMs = 60000);
