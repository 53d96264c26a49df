// The patch driver: the fixed order of a run's steps and its progress.
#include "patch/steps/patch_job.h"

#include <string.h>

#include "common/suite/installed_suite.h"
#include "common/suite/product_registry.h"
#include "common/version/log_rules.h"
#include "common/win/ansi.h"
#include "patch/descriptor_work.h"
#include "patch/descriptor_versions.h"
#include "patch/messages.h"
#include "patch/patch_log.h"
#include "patch/run_context.h"
#include "patch/suite_processes.h"

namespace {

// Set by a test's own thread before the run and only read during it.
PauseHook pauseHook = nullptr;

}  // namespace

void RunPause(DWORD ms)
{
    if (pauseHook != nullptr) {
        pauseHook(ms);
    } else {
        Sleep(ms);
    }
}

PauseHook SetPauseHook(PauseHook hook)
{
    const PauseHook previous = pauseHook;
    pauseHook = hook;
    return previous;
}

PatchJob::PatchJob(const RunContext& context)
    : context_(context), patchIni_(DescriptorPath(context), IsAnsiLeadByte)
{
    // Every count is bounded by the entries its section holds, so that a damaged descriptor
    // cannot make a step run for ever on entries that are not there.
    DescriptorFile descriptor(patchIni_);
    resourceCount_ = ReadListLength(descriptor, "resource", "resource_num", {"resource", "path"}).read;
    packageCount_ = ReadListLength(descriptor, "package", "count", {"name"}).read;
    delFileCount_ = ReadListLength(descriptor, "delfile", "delfile_num", {"file"}).read;
}

PatchJob::~PatchJob() = default;

bool PatchJob::Stop(int code)
{
    ShowMessage(context_, code);
    exitCode_ = code;
    return false;
}

void PatchJob::PostProgress(int percent)
{
    PostMessageA(progressWindow_, kProgressMessage, static_cast<WPARAM>(percent), 0);
}

void PatchJob::Advance(int step)
{
    progress_ += step;
    PostProgress(progress_);
    RunPause(200);
}

bool PatchJob::Apply(HWND dialog)
{
    progressWindow_ = dialog;
    WriteRunHeader(context_);
    WriteLog(context_, FromVersionText(context_.installedVersion, GetNewVersion(context_)));

    const bool installResources = resourceCount_ >= 1;
    if (installResources && !ParseResourceSection()) return false;
    Advance(15);

    bool updateJar = false;
    if (ParseJarSection()) {
        if (!BuildPackageArgs()) return Stop(208);
        updateJar = true;
    }
    Advance(15);

    if (delFileCount_ > 0) ParseDelFileSection();
    if (!deleteList_.empty()) DeleteListedFiles();

    // An unattended upgrade goes ahead even while the suite runs; files in use then make their
    // copies fail with their own messages.
    if (installResources) {
        if (SuiteRuns(context_) && context_.silentMode == 0) return Stop(102);
        if (!InstallResources()) return false;
    }
    Advance(15);

    if (updateJar) {
        if (SuiteRuns(context_) && context_.silentMode == 0) return Stop(102);
        if (!UpdateJarPackages()) return false;
    }

    progress_ = 100;
    PostProgress(progress_);
    RunPause(200);

    const std::string newVersion = GetNewVersion(context_);
    if (_stricmp(newVersion.c_str(), "0") != 0) {
        WriteProductValue(kVersionValue, newVersion);
        WriteProductValue(kJavaHomeValue, context_.javaHome);
        SetUninstallVersion(newVersion);
    }

    UpdateDesktopIntegration();
    if (!newFiles_.empty()) WriteUnpatchRecord();
    RefreshShellIcons();
    return true;
}
