// ormvexd with two additions: the two event-log calls are replaced by recorders that
// append what would reach Windows to "events.txt" beside the program and then make
// the real call, because Wine's event log stores nothing that a test could read back;
// and the service thread pauses right after it has reported the running state, the
// moment at which a stop that the control manager delivers at once must not be lost.
//
// Lines of "events.txt":
//   RegisterEventSource server=<name or -> source=<name> main-thread=<1|0>
//   ReportEvent source=<1: the registered handle, else 0> type=<n> category=<n> id=<n>
//               user=<- or set> strings=<n> data=<size>/<- or set> <string>|<string>...
#include <windows.h>

#include <atomic>
#include <string>

#include "foundation/files.h"
#include "foundation/unique_handle.h"
#include "service/nt_service.h"
#include "service/program.h"

namespace {

// Long enough for a stop sent the moment the state reads running to be handled
// inside the pause; short against every other wait of the tests.
constexpr DWORD kPauseAfterRunningMs = 300;

DWORD g_mainThread = 0;
std::atomic<HANDLE> g_registered{nullptr};

void Record(const std::string& line) {
    const std::string whole = line + "\r\n";
    UniqueFile file(::CreateFileA((ModuleFolder() + "events.txt").c_str(), FILE_APPEND_DATA,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    DWORD written = 0;
    if (file) ::WriteFile(file.get(), whole.data(), static_cast<DWORD>(whole.size()), &written, nullptr);
}

HANDLE WINAPI RecordRegister(LPCSTR server, LPCSTR source) {
    Record(std::string("RegisterEventSource server=") + (server ? server : "-") + " source=" + (source ? source : "") +
           " main-thread=" + (::GetCurrentThreadId() == g_mainThread ? "1" : "0"));
    const HANDLE handle = ::RegisterEventSourceA(server, source);
    g_registered = handle;
    return handle;
}

BOOL WINAPI RecordReport(HANDLE source, WORD type, WORD category, DWORD id, PSID user, WORD stringCount,
                         DWORD dataSize, LPCSTR* strings, LPVOID data) {
    std::string line = "ReportEvent source=" + std::string(source && source == g_registered ? "1" : "0") +
                       " type=" + std::to_string(type) + " category=" + std::to_string(category) +
                       " id=" + std::to_string(id) + " user=" + (user ? "set" : "-") +
                       " strings=" + std::to_string(stringCount) + " data=" + std::to_string(dataSize) + "/" +
                       (data ? "set" : "-") + " ";
    for (WORD i = 0; i < stringCount; ++i) line += std::string(i ? "|" : "") + (strings[i] ? strings[i] : "(null)");
    Record(line);
    return ::ReportEventA(source, type, category, id, user, stringCount, dataSize, strings, data);
}

void PauseAfterRunning(DWORD state) {
    if (state == SERVICE_RUNNING) ::Sleep(kPauseAfterRunningMs);
}

}  // namespace

int main(int argc, char** argv) {
    g_mainThread = ::GetCurrentThreadId();
    CNTService::SetEventLogCalls({RecordRegister, RecordReport});
    CNTService::SetStateRecorder(PauseAfterRunning);
    return ServiceProgramMain(argc, argv);
}
