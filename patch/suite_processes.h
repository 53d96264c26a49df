#pragma once
// Whether the suite runs, and the upgrade marker its own updater leaves.

#include <string>

// Whether a running process's executable name contains `name`, ignoring letter case (a
// substring test: "MyTavo_Writer.exe" counts). Always false in resource-pack mode, since
// resource packs install while the suite runs. A failed process snapshot counts as not running.
bool IsSuiteRunning(const std::string& name);

// The same test without the resource-pack exception.
bool IsProcessRunning(const std::string& name);

// Deletes the upgrade marker installDir\Upgrade\OnUpgrade.ini. True when it existed, whether
// or not the deletion worked (a failure is logged); false when there was none.
bool RemoveUpgradeMarker();
