// Writing the payload to a staging folder, unpacking it there and placing its files
// into the installation folder: programs replaced in place even while they run, web
// pages replaced as a whole, the configuration kept, everything else copied over.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "installer/run_failure.h"

struct PlacementRequest {
    std::string installDir;       // ends with a backslash
    bool unattended = false;      // refusals go to the update log instead of a box
    // A new installation is finished only with every member of the payload in place;
    // an upgrade logs a member it could not place and goes on.
    bool newInstallation = false;
    std::string updateLog;        // log\update.log of this run
    HMODULE payloadModule = nullptr;  // the module holding the "ZIP" 130 resource; null: this program
    // Shows an error to the user (interactive runs only): kind 3, no Cancel, title "提示".
    std::function<void(const std::string& text)> showError;
    // When set, receives why a run that was not Placed ended so: the line that went to
    // the update log, or the text that was shown.
    std::string* failureReason = nullptr;
    // When set, receives the kind of that first failure.
    RunFailure* failureKind = nullptr;
};

enum class PlacementResult {
    Placed,          // every program file replaced, every file placed
    Incomplete,      // placed, but a program file is missing from the payload or was not replaced,
                     // or (new installation) a member was refused or not placed
    Failed,          // staging folder, payload or archive unusable; nothing placed
};

PlacementResult UnpackAndPlacePayload(const PlacementRequest& request);

// The staging folder of one run: installDir + "temp\new_<seconds>\".
std::string StagingFolder(const std::string& installDir);
// Makes the staging folder of this run: StagingFolder's name, or that name with "_1" to
// "_9" when it exists already. Nothing that was there before is ever used, and neither
// "temp\" nor the new folder may be a junction or link (whatever is written there
// would land elsewhere). Empty when no fresh folder came.
std::string CreateFreshStagingFolder(const std::string& installDir);

// Puts the staged program at target, in place even while the old one runs: the old
// file is moved aside to target + ".del" (an older leftover of that name removed, or
// moved to a time-stamped name while it is still in use), then the new file is
// renamed into place, copied when it cannot be. When the new file cannot be put in
// place the old one is put back. 0 on success, else the system error number.
DWORD PlaceProgram(const std::string& staged, const std::string& target);

// The calls that keep a placed program whole through a power loss: the new program's
// data flushed, then the renames written through. What they do shows only when the
// power goes, so a test replaces them (passing the calls on) to see what reaches Windows.
using PlacementMoveFunction = BOOL(WINAPI*)(LPCSTR, LPCSTR, DWORD);
using PlacementFlushFunction = BOOL(WINAPI*)(HANDLE);
extern PlacementMoveFunction placementMoveFile;
extern PlacementFlushFunction placementFlushFile;
