#pragma once
// Whether the suite runs, and the upgrade marker its own updater leaves.

#include <string>

struct RunContext;

// Whether a running process's executable name contains `name`, ignoring letter case (a
// substring test: "MyTavo_Writer.exe" counts). Always false in resource-pack mode, since
// resource packs install while the suite runs. A failed process snapshot counts as not running.
bool IsSuiteRunning(const RunContext& context, const std::string& name);

// Whether one of the suite's programs (kSuitePrograms) runs, as IsSuiteRunning sees it.
bool SuiteRuns(const RunContext& context);

// Whether one of the suite's document programs (kDocumentPrograms) runs, whatever kind of pack
// this is.
bool DocumentProgramRuns();

// Deletes the upgrade marker installDir\Upgrade\OnUpgrade.ini. True when it existed, whether
// or not the deletion worked (a failure is logged); false when there was none.
bool RemoveUpgradeMarker(const RunContext& context);
