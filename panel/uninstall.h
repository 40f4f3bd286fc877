// Removes the whole product; started with the word "uninstall", before the
// single-instance test and before any tray icon exists. Ends the process with exit
// code 0 on every route.
#pragma once
#include <functional>

class CEngineChannel;

// `leaveTray` runs once everything is removed, right before the process ends.
[[noreturn]] void RunUninstall(CEngineChannel& channel, const std::function<void()>& leaveTray);
