// The checks that the install button runs on the typed path before anything is
// written: the refusals of a path, the product folder added to a bare path, and the
// verdict on the version of an earlier installation.
#pragma once
#include <string>

// The refusal for a typed path P (GBK), or empty when P is usable: P must be a plain
// absolute path ("X:\" and plain folder names) that the system reads as the text itself.
std::string PathRefusal(const std::string& path);
// The refusals an earlier version applied; a recorded installation folder, which an
// earlier version may have accepted with characters we now refuse, is upgraded in
// place as long as it passes these (every command we run keeps it quoted).
std::string RecordedPathRefusal(const std::string& path);

// P with "\ormvex" + four digits + "\" appended (doubled backslashes made single),
// unless P already names the product folder.
std::string WithProductFolder(const std::string& path);

struct EarlierInstallation {
    bool recordFound = false;
    std::string version;       // "curr_version" of the recorded installation
    bool acceptable = true;    // not newer than ours
    bool upgrade = false;      // a version is installed and its engine is there
};
EarlierInstallation ExamineEarlierInstallation();
// "curr_version" of the engine's cache in folder P; empty when there is none.
std::string InstalledVersionIn(const std::string& folder);
// True when an installation of that version may be upgraded to ours (not newer).
bool IsAcceptableVersion(const std::string& installedVersion);

std::string UpgradeQuestion(const std::string& installedVersion);
std::string NewerVersionRefusal(const std::string& installedVersion);
std::string SingleHostRefusal();
// The confirmation for installing into P; `engineThere` when P already holds the engine.
std::string InstallQuestion(const std::string& path, bool engineThere);
// P + "\" + name with doubled backslashes made single.
std::string FileInFolder(const std::string& path, const std::string& name);
// True when P holds the engine program, also when an upgrade that was ended half-way
// left it moved aside under its ".del" name.
bool EngineProgramThere(const std::string& path);
