// A new installation that has not yet once succeeded. Its folder may already hold the
// engine's program (a run that failed half-way), which would otherwise make the next
// run an upgrade: the engine would never be set up, and the uninstall entry and the
// shortcuts never made. The mark lives in the folder itself, so it goes with it.
#pragma once
#include <string>

// folder: the installation folder, with or without a trailing backslash.
std::string PendingMarkPath(const std::string& folder);
bool IsNewInstallationPending(const std::string& folder);
void MarkNewInstallationPending(const std::string& folder);
void ClearNewInstallationPending(const std::string& folder);
