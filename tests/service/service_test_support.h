// Helpers of the service tests: running a program and capturing its output, the
// installation-like folder inside the prefix, and reading the control manager and
// the registry directly (never through the classes under test).
#pragma once
#include <windows.h>

#include <chrono>
#include <string>

#include "support/registry_values.h"
#include "support/service_state.h"

namespace service_testing {

// The folder the tests install programs into, as an installation would.
constexpr char kInstallFolder[] = "C:\\OrmVex\\";

// Copies a program of the test build into kInstallFolder (created when missing),
// under its own name or the given one; returns the full path.
std::string InstallProgram(const std::string& builtName, const std::string& installedName = std::string());

struct RunResult {
    bool started = false;
    DWORD exitCode = 0;
    std::string output;  // standard output and standard error, as bytes
};
// Runs the command line hidden, waits at most the deadline and captures its output.
RunResult RunCaptured(const std::string& commandLine,
                      std::chrono::milliseconds deadline = std::chrono::milliseconds(60000));
// Starts the command line and returns its process handle (caller closes), or null.
HANDLE StartProcess(const std::string& commandLine);

using testing_support::ServiceProcessStatus;
using testing_support::ServiceState;

bool WaitForServiceState(const std::string& name, DWORD state,
                         std::chrono::milliseconds deadline = std::chrono::milliseconds(20000));
bool StartServiceNamed(const std::string& name);
bool ControlServiceNamed(const std::string& name, DWORD code);
bool DeleteServiceNamed(const std::string& name);
// Registers the program as the service name, started on demand, as its own "/i" would.
bool RegisterServiceProgram(const std::string& name, const std::string& program);
// QueryServiceConfigA fields; false when the service cannot be read.
struct ServiceConfig {
    DWORD startType = 0;
    DWORD errorControl = 0;
    DWORD serviceType = 0;
    std::string imagePath;
    std::string account;
};
bool ReadServiceConfig(const std::string& name, ServiceConfig& config);

using testing_support::ReadRegistryNumber;
using testing_support::ReadRegistryText;
using testing_support::ReadRegistryValue;
using testing_support::RegistryValue;
using testing_support::WriteRegistryNumber;

}  // namespace service_testing
