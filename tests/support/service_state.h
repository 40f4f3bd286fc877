// The tests' one way of reading a service's state from the control manager directly
// (never through the classes under test).
#pragma once
#include <windows.h>

#include <string>

namespace testing_support {

// The service's current state (SERVICE_RUNNING, ...), 0 when it cannot be read.
DWORD ServiceState(const std::string& name);
// State, process id and Win32 exit code of a service; all zero when it cannot be read.
SERVICE_STATUS_PROCESS ServiceProcessStatus(const std::string& name);

}  // namespace testing_support
