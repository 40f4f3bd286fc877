// Payload fixtures, the carrier of a payload, and helpers to hold files open from
// another process.
#pragma once
#include <windows.h>

#include <string>

#include "foundation/unique_handle.h"
#include "support/payload_resource.h"
#include "support/test_support.h"

namespace payload_testing {

using testing_support::PayloadCarrier;

// True while another program holds the file so that it cannot even be read.
inline bool HeldByOthers(const std::string& path) {
    UniqueFile probe(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return !probe && ::GetLastError() == ERROR_SHARING_VIOLATION;
}

// file_holder.exe holding path (no sharing) for a minute; ended when the object goes.
class FileHolder {
public:
    explicit FileHolder(const std::string& path) {
        const std::string line =
            "\"" + testing_support::TestProgramFolder() + "file_holder.exe\" \"" + path + "\" 60000";
        // Seen once in a full run: the start was refused at the first try (the prefix
        // busy with other tests). A refused start is tried again within the limit.
        testing_support::WaitFor(
            [&] {
                process_ = testing_support::StartProgram(line);
                if (!process_) startError_ = ::GetLastError();
                return static_cast<bool>(process_);
            },
            std::chrono::seconds(10), std::chrono::milliseconds(100));
        held_ = process_ && testing_support::WaitFor([&] { return HeldByOthers(path); },
                                                     std::chrono::seconds(20), std::chrono::milliseconds(10));
    }
    ~FileHolder() {
        if (process_) {
            ::TerminateProcess(process_.get(), 0);
            ::WaitForSingleObject(process_.get(), 5000);
        }
    }
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;
    bool Held() const { return held_; }
    // Why the file is not held, for the message of a failed test.
    std::string Why() const {
        if (held_) return "held";
        if (!process_) return "file_holder.exe could not be started, error " + std::to_string(startError_);
        DWORD code = STILL_ACTIVE;
        ::GetExitCodeProcess(process_.get(), &code);
        if (code == STILL_ACTIVE) return "file_holder.exe runs, but the file is not held";
        return "file_holder.exe ended with exit code " + std::to_string(code);
    }

private:
    UniqueHandleKernel process_;
    bool held_ = false;
    DWORD startError_ = 0;
};

}  // namespace payload_testing
