// The kinds of failure that end an installation run, and the exit code each gives the
// process, so that a deployment tool can tell them apart without reading the log.
#pragma once

enum class RunFailure {
    None,            // 0: the run did what it was asked
    InputRefused,    // 1: the command line or the folder was refused; nothing changed
    Interrupted,     // 2: ended from outside while it ran (the code the window's interrupt always gave)
    NewerVersion,    // 3: a newer version is installed there; nothing changed
    NoSpace,         // 4: the folder's volume cannot take the payload; nothing placed
    DamagedPayload,  // 5: the installer's own payload is damaged or incomplete
    StepFailed,      // 6: a step of the installation failed; the log names it
    AnotherRun,      // 7: another installer run holds the machine; nothing changed
};

constexpr int ExitCodeOf(RunFailure failure) { return static_cast<int>(failure); }

// Keeps the first failure of a run: later ones follow from it.
inline void NoteFailure(RunFailure* noted, RunFailure failure) {
    if (noted && *noted == RunFailure::None) *noted = failure;
}
