/*
 * Writes the archive, the library and the extractor from the module's resources, runs the
 * extractor on the archive and then starts the command that leads to Patch. ExtractThread wraps
 * this sequence for the dialog and shares one ExtractWork with its starter: module and dialog are
 * read from it, the outcome is stored in it. The extractor runs only once all three writes have
 * succeeded, and the hand-off only after exit code 0. A failed write or another exit code ends in
 * Abandon.
 */
#include "launcher/extract_thread.h"

#include "common/win/windows_version_query.h"
#include "launcher/launch_context.h"
#include "launcher/launch_rules.h"
#include "launcher/launcher_log.h"
#include "launcher/payload_resources.h"
#include "launcher/resource_ids.h"
#include "launcher/workspace.h"

namespace {

// Posted rather than sent, so the worker does not wait for the dialog's thread to handle it.
void PostProgress(const ExtractWork& work, int percent)
{
    PostMessageA(work.dialog, kProgressMessage, static_cast<WPARAM>(percent), 0);
}

std::string LibraryPath(const LaunchContext& context)
{
    return context.tempFolder + "\\Tidy.dll";
}

std::string ArchivePath(const LaunchContext& context)
{
    return context.workFolder + "\\patch.rar";
}

// Writes one payload resource; false, after its log entry, when the file is not whole.
bool WritePayload(const ExtractWork& work, int id, const std::string& path)
{
    DWORD error = 0;
    if (WriteResourceFile(work.module, id, path, error)) return true;
    WriteLog(work.launchContext, "Write resource " + std::to_string(id) + " to " + path + " failed with error " +
                                     std::to_string(static_cast<unsigned long>(error)));
    return false;
}

// Ends a run whose payload is not whole: nothing of it may reach Patch, and nothing of it is
// left for anyone else to run.
ExtractOutcome Abandon(const ExtractWork& work)
{
    const LaunchContext& context = work.launchContext;
    WriteLog(context, "Extract resources failed!");
    RemoveUpgradeMarker(context);
    RemoveWorkFolder(context);
    // The library's path is built from tempFolder, not workFolder, so it gets a deletion of its
    // own.
    DeleteFileA(LibraryPath(context).c_str());
    return ExtractOutcome::UnpackFailed;
}

}  // namespace

DWORD WINAPI ExtractThread(void* parameter)
{
    // The thread only borrows the record, so it must stay alive until the thread has ended.
    ExtractWork& work = *static_cast<ExtractWork*>(parameter);
    work.outcome = ExtractAndHandOff(work);
    PostMessageA(work.dialog, WM_QUIT, 0, 0);
    return 0;
}

ExtractOutcome ExtractAndHandOff(ExtractWork& work)
{
    const LaunchContext& context = work.launchContext;
    const std::string archive = ArchivePath(context);

    if (!WritePayload(work, IDR_PAYLOAD_ARCHIVE, archive)) return Abandon(work);
    PostProgress(work, 15);
    Sleep(500);

    if (!WritePayload(work, IDR_PAYLOAD_TIDY, LibraryPath(context))) return Abandon(work);
    if (!WritePayload(work, IDR_PAYLOAD_EXTRACTOR, context.extractorPath)) return Abandon(work);
    PostProgress(work, 30);
    Sleep(500);

    const ExtractorRun run = RunExtractor(context.extractorPath, archive, context.workFolder);
    // Tested before the exit code, which still holds its initial 0 when no extractor ran and would
    // pass for success.
    if (!run.started) {
        WriteLog(context, "Extract resources failed!");
        RemoveUpgradeMarker(context);
        return ExtractOutcome::ExtractorNotStarted;
    }
    if (run.exitCode != 0) {
        // A bad archive or a full disk: what is in the folder is not the pack.
        WriteLog(context, "The extractor ended with exit code " + std::to_string(run.exitCode));
        return Abandon(work);
    }

    // RunExtractor returns only after the extractor has ended, so the archive is no longer being
    // read here.
    DeleteFileA(archive.c_str());
    WriteLog(context, "Extract all resources successfully.");
    PostProgress(work, 60);

    // Built in two layers: PatchCommand forms Patch's own command from the folder and the two
    // options, and HandOffCommandLine wraps it with the library path and the version class. A
    // class of -1 is passed on like the others.
    const std::string handOff =
        HandOffCommandLine(LibraryPath(context), GetWindowsVersionClass(),
                           PatchCommand(context.workFolder, context.autoOption, context.modeOption));
    Sleep(300);
    PostProgress(work, 100);
    WriteLog(context, "Call patch process.");
    // Not waited for: the cleanup library waits for Patch and removes the folder afterwards.
    UniqueProcessInformation started = StartHandOff(handOff);
    PostMessageA(work.dialog, WM_QUIT, 0, 0);
    return ExtractOutcome::HandedOff;
}

ExtractorRun RunExtractor(const std::string& extractorPath, const std::string& archivePath,
                          const std::string& destinationFolder)
{
    ExtractorRun run;
    std::string commandLine = ExtractorCommandLine(extractorPath, archivePath, destinationFolder);
    SetCurrentDirectoryA(destinationFolder.c_str());
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS | CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &started)) {
        return run;
    }
    const UniqueProcessInformation process(started);
    run.started = true;
    WaitForSingleObject(process.process(), INFINITE);
    // An exit code that cannot be read becomes 4294967295, which is not 0, so ExtractAndHandOff
    // abandons the run instead of taking it for a success.
    if (!GetExitCodeProcess(process.process(), &run.exitCode)) run.exitCode = static_cast<DWORD>(-1);
    return run;
}

UniqueProcessInformation StartHandOff(const std::string& commandLine)
{
    // CreateProcessA may write into the command line buffer, so it gets a copy and the caller's
    // string stays unchanged.
    std::string writable = commandLine;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_FORCEOFFFEEDBACK;
    PROCESS_INFORMATION started = {};
    if (!CreateProcessA(nullptr, &writable[0], nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                        &startup, &started)) {
        return UniqueProcessInformation();
    }
    return UniqueProcessInformation(started);
}
