/*
 * Implements the header's helpers with plain Win32 calls. They copy a built test program into the
 * install folder, start processes hidden (either detached or with their output piped back), and
 * drive or read services through the control manager. Each service helper opens its own manager
 * and service handle, holds them in UniqueServiceHandle wrappers scoped to the call, and keeps no
 * state between calls. Failures come back as false, null, or a RunResult whose started stays
 * false.
 */
#include "service/service_test_support.h"

#include <vector>

#include "foundation/text.h"
#include "foundation/unique_handle.h"
#include "support/test_support.h"

namespace service_testing {

std::string InstallProgram(const std::string& builtName, const std::string& installedName) {
    ::CreateDirectoryA(kInstallFolder, nullptr);
    // Results of the folder creation and the copy are ignored, so the path is returned even when
    // the copy failed. FALSE lets the copy overwrite an earlier one, and an empty installedName
    // keeps builtName, e.g. kInstallFolder + "ormvexd.exe".
    const std::string target = std::string(kInstallFolder) + (installedName.empty() ? builtName : installedName);
    ::CopyFileA((testing_support::TestProgramFolder() + builtName).c_str(), target.c_str(), FALSE);
    return target;
}

// Only the thread handle is closed here, by the wrapper on return. The process handle passes to
// the caller, or null when CreateProcessA fails.
HANDLE StartProcess(const std::string& commandLine) {
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION info{};
    // CreateProcessA may write into its command-line buffer, so a writable copy is passed.
    std::string line = commandLine;
    if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return nullptr;
    UniqueHandleKernel thread(info.hThread);
    return info.hProcess;
}

// Output is read to the end of the pipe before the deadline applies, so the deadline bounds only
// the wait after output ends. If that wait times out, exitCode is STILL_ACTIVE.
RunResult RunCaptured(const std::string& commandLine, std::chrono::milliseconds deadline) {
    RunResult result;
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    UniqueHandleKernel readEnd, writeEnd;
    // The pipe is inheritable as a whole; the read end is then excluded so that only the write end
    // reaches the child.
    if (!::CreatePipe(readEnd.put(), writeEnd.put(), &inherit, 0)) return result;
    ::SetHandleInformation(readEnd.get(), HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdInput = nullptr;
    startup.hStdOutput = writeEnd.get();
    // Standard output and error share one pipe, so their bytes interleave in output.
    startup.hStdError = writeEnd.get();
    PROCESS_INFORMATION info{};
    std::string line = commandLine;
    // Inheritance is on here, unlike StartProcess, so the child receives the write end.
    if (!::CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info))
        return result;
    UniqueHandleKernel process(info.hProcess), thread(info.hThread);
    writeEnd.reset();  // the pipe ends when the child's copy closes
    result.started = true;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(readEnd.get(), buffer, sizeof(buffer), &got, nullptr) && got > 0) result.output.append(buffer, got);
    ::WaitForSingleObject(process.get(), static_cast<DWORD>(deadline.count()));
    ::GetExitCodeProcess(process.get(), &result.exitCode);
    return result;
}

namespace {

// Returns an empty handle when either the manager or the service cannot be opened. The manager
// handle closes on return.
UniqueServiceHandle OpenService(const std::string& name, DWORD access) {
    UniqueServiceHandle manager(::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) return UniqueServiceHandle();
    return UniqueServiceHandle(::OpenServiceA(manager.get(), name.c_str(), access));
}

}  // namespace

bool WaitForServiceState(const std::string& name, DWORD state, std::chrono::milliseconds deadline) {
    return testing_support::WaitFor([&] { return ServiceState(name) == state; }, deadline);
}

bool StartServiceNamed(const std::string& name) {
    UniqueServiceHandle service = OpenService(name, SERVICE_START);
    return service && ::StartServiceA(service.get(), 0, nullptr);
}

bool ControlServiceNamed(const std::string& name, DWORD code) {
    UniqueServiceHandle service = OpenService(name, SERVICE_ALL_ACCESS);
    SERVICE_STATUS status{};
    return service && ::ControlService(service.get(), code, &status);
}

// DeleteService only marks the service; it disappears once every handle to it is closed.
bool DeleteServiceNamed(const std::string& name) {
    UniqueServiceHandle service = OpenService(name, DELETE);
    return service && ::DeleteService(service.get());
}

// Uses the name as the display name too. No start name is given, so the service runs as
// LocalSystem. Fails if the service already exists.
bool RegisterServiceProgram(const std::string& name, const std::string& program) {
    UniqueServiceHandle manager(::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager) return false;
    UniqueServiceHandle service(::CreateServiceA(manager.get(), name.c_str(), name.c_str(), SERVICE_ALL_ACCESS,
                                                 SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                                                 program.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
    return static_cast<bool>(service);
}

bool ReadServiceConfig(const std::string& name, ServiceConfig& config) {
    UniqueServiceHandle service = OpenService(name, SERVICE_QUERY_CONFIG);
    if (!service) return false;
    // The buffer is a fixed 8192 bytes. A larger config makes the query fail, and the function
    // returns false without retrying with needed.
    std::vector<BYTE> buffer(8192);
    auto* raw = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
    DWORD needed = 0;
    if (!::QueryServiceConfigA(service.get(), raw, static_cast<DWORD>(buffer.size()), &needed)) return false;
    config.startType = raw->dwStartType;
    config.errorControl = raw->dwErrorControl;
    config.serviceType = raw->dwServiceType;
    // Null strings become empty rather than being assigned through a null pointer.
    config.imagePath = raw->lpBinaryPathName ? raw->lpBinaryPathName : "";
    config.account = raw->lpServiceStartName ? raw->lpServiceStartName : "";
    return true;
}

}  // namespace service_testing
