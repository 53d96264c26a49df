/*
 * Lays out a pack folder around the built Patch.exe and runs it as a child process. The
 * constructor chains its steps, so the first failure skips the rest and leaves ok() false.
 */
#include "tests/support/patch_pack.h"

#include <windows.h>

#include "common/ini/ini_file.h"
#include "common/win/ansi.h"
#include "tests/support/child_process.h"
#include "tests/support/host_paths.h"
#include "tests/support/user_robot.h"

PatchPack::PatchPack(const std::string& descriptor, bool withLanguage)
{
    ok_ = CopyFileA(WindowsPathOfHostFile(PATCH_EXE).c_str(), patchExe().c_str(), FALSE) &&
          WriteFileBytes(folder_ / "patch.ini", descriptor) && CreateFolders(folder_ / "resource");
    if (withLanguage) {
        ok_ = ok_ && CopyFileA(WindowsPathOfHostFile(SAMPLE_PACK_DIR "/patchlang.zh_CN.ini").c_str(),
                               (folder_ / "patchlang.zh_CN.ini").c_str(), FALSE);
    }
}

bool PatchPack::Add(const std::string& name, const std::string& bytes) const
{
    return WriteFileBytes(folder_ / name, bytes);
}

bool PatchPack::AddResource(const std::string& relative, const std::string& bytes) const
{
    const std::string path = folder_ / ("resource\\" + relative);
    // The resource prefix guarantees a backslash to cut at: for a\b.txt the folders down to
    // resource\a are made before the file is written.
    return CreateFolders(path.substr(0, path.find_last_of('\\'))) && WriteFileBytes(path, bytes);
}

std::string ShippedText(int code)
{
    IniFile texts(WindowsPathOfHostFile(SAMPLE_PACK_DIR "/patchlang.zh_CN.ini"), IsAnsiLeadByte);
    // Code 101 looks up key sz101, with an empty text as the default.
    return texts.GetFileString("zh_CN", "sz" + std::to_string(code), "");
}

int RunPatch(const PatchPack& pack, const std::string& arguments, UserRobot& robot, unsigned timeoutMs)
{
    // arguments is joined right after the closing quote, so a non-empty one must begin with a
    // blank.
    ChildProcess patch("\"" + pack.patchExe() + "\"" + arguments, true);
    if (!patch.started()) return -1;
    // Watched before its first instruction, so that no window of it appears unseen.
    robot.WatchProcess(patch.id());
    patch.Resume();
    return patch.Wait(timeoutMs);
}
