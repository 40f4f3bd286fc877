// ormvexd with two additions: every event record is also appended to "events.txt"
// beside the program as "<type> <id> <insertion string>", because Wine's event log
// stores nothing that a test could read back; and the service thread pauses right
// after it has reported the running state, the moment at which a stop that the
// control manager delivers at once must not be lost.
#include <windows.h>

#include <string>

#include "foundation/files.h"
#include "foundation/unique_handle.h"
#include "service/nt_service.h"
#include "service/program.h"

namespace {

// Long enough for a stop sent the moment the state reads running to be handled
// inside the pause; short against every other wait of the tests.
constexpr DWORD kPauseAfterRunningMs = 300;

void RecordEvent(WORD type, DWORD id, const char* insertion) {
    const std::string line = std::to_string(type) + " " + std::to_string(id) + " " + (insertion ? insertion : "") + "\r\n";
    UniqueFile file(::CreateFileA((ModuleFolder() + "events.txt").c_str(), FILE_APPEND_DATA,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    DWORD written = 0;
    if (file) ::WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

void PauseAfterRunning(DWORD state) {
    if (state == SERVICE_RUNNING) ::Sleep(kPauseAfterRunningMs);
}

}  // namespace

int main(int argc, char** argv) {
    CNTService::SetEventRecorder(RecordEvent);
    CNTService::SetStateRecorder(PauseAfterRunning);
    return ServiceProgramMain(argc, argv);
}
