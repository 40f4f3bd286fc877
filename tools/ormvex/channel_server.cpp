#include "tools/ormvex/channel_server.h"

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "foundation/aes.h"
#include "foundation/files.h"
#include "foundation/scramble.h"
#include "foundation/text.h"
#include "foundation/unique_handle.h"
#include "tools/ormvex/standin_answers.h"

namespace {

// A request is a few hundred hexadecimal digits; anything larger is refused by the
// endpoint itself.
constexpr DWORD kMaxRequestBytes = 64 * 1024;
// A read gives up after this long so that a stop is seen promptly.
constexpr DWORD kReadTimeoutMs = 200;
// "late": after the client's 40 polls of 100 ms have run out.
constexpr DWORD kLateAnswerDelayMs = 5000;
// "slow": in time, but only after the client's first few polls have found nothing.
constexpr DWORD kSlowAnswerDelayMs = 500;

constexpr char kForeignKey[] = "Not#The!Channel@Key$0000000000";

std::string TestStatus(const CStandinSettings& settings, std::string answer) {
    const std::string forced = settings.TestSwitch("status");
    const std::size_t open = answer.find("<status>");
    const std::size_t close = answer.find("</status>");
    if (open == std::string::npos || close == std::string::npos) return answer;
    if (settings.TestSwitch("nostatus") == "1") return answer.erase(open, close + 9 - open);
    if (forced.empty()) return answer;
    return answer.replace(open + 8, close - open - 8, forced);
}

// "inplace": the pause between the two halves of an answer written in place; an
// engine may take up to 100 ms to complete the file once it has appeared. The file
// appears at a random moment of the client's 100 ms between polls, so that a client
// reading it the moment it sees it finds it incomplete seven times in ten.
constexpr DWORD kInPlacePauseMs = 70;
constexpr DWORD kClientPollMs = 100;

std::string AnswerFilePath(const std::string& folder) { return folder + "config\\_panel.db"; }

// Written in place, in two parts, readable between them: what a client that reads
// the file the moment it appears would take for the whole answer is its first half.
// How long the file stood incomplete (from its creation to the end of the second
// part) is recorded in config\standin_inplace_ms.txt, one line per answer: on a busy
// machine the pause can outlast the 100 ms an engine is given, and a test then knows.
void WriteAnswerFileInPlace(const std::string& folder, const std::string& sealed) {
    static std::minstd_rand moments(::GetTickCount());
    ::Sleep(moments() % kClientPollMs);
    const auto created = std::chrono::steady_clock::now();
    UniqueFile file(::CreateFileA(AnswerFilePath(folder).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return;
    const DWORD half = static_cast<DWORD>(sealed.size() / 2);
    DWORD written = 0;
    if (!::WriteFile(file.get(), sealed.data(), half, &written, nullptr)) return;
    ::FlushFileBuffers(file.get());
    ::Sleep(kInPlacePauseMs);
    ::WriteFile(file.get(), sealed.data() + half, static_cast<DWORD>(sealed.size()) - half, &written, nullptr);
    const auto incomplete =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - created);
    file.reset();
    WriteTextFile(folder + "config\\standin_inplace_ms.txt", true, true, std::to_string(incomplete.count()));
}

// Written under a temporary name and renamed: the file is complete when it appears.
void WriteAnswerFile(const std::string& folder, const std::string& sealed) {
    const std::string finalPath = AnswerFilePath(folder);
    const std::string tempPath = finalPath + ".part";
    {
        UniqueFile file(::CreateFileA(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return;
        DWORD written = 0;
        if (!::WriteFile(file.get(), sealed.data(), static_cast<DWORD>(sealed.size()), &written, nullptr)) return;
    }
    ::MoveFileExA(tempPath.c_str(), finalPath.c_str(), MOVEFILE_REPLACE_EXISTING);
}

void AnswerOne(const std::string& folder, const std::string& wire, HANDLE stopEvent) {
    const CStandinSettings settings(folder);
    const std::string key = Unscrambled(scrambled::kChannelKey);
    const std::string sealedRequest(wire.c_str());  // up to the terminating zero
    const std::string request = CAesText(key).OpenText(sealedRequest);
    settings.LogRequest(request);
    const std::string answer = TestStatus(settings, AnswerRequest(settings, request));

    const std::string mode = settings.TestSwitch("answer");
    if (mode == "never") return;
    if (mode == "late" && ::WaitForSingleObject(stopEvent, kLateAnswerDelayMs) == WAIT_OBJECT_0) return;
    if (mode == "slow" && ::WaitForSingleObject(stopEvent, kSlowAnswerDelayMs) == WAIT_OBJECT_0) return;
    const std::string sealed = CAesText(mode == "damaged" ? kForeignKey : key).SealText(answer);
    if (mode == "inplace")
        WriteAnswerFileInPlace(folder, sealed);
    else
        WriteAnswerFile(folder, sealed);
}

}  // namespace

UniqueFile OpenEngineEndpoint() {
    const std::string endpoint = Unscrambled(scrambled::kChannelEndpoint);
    // A failed CreateMailslot reports INVALID_HANDLE_VALUE, as CreateFile does.
    return UniqueFile(::CreateMailslotA(endpoint.c_str(), kMaxRequestBytes, kReadTimeoutMs, nullptr));
}

void ServeEngineChannel(const std::string& folder, HANDLE endpoint, HANDLE stopEvent) {
    std::vector<char> buffer(kMaxRequestBytes + 1);
    while (::WaitForSingleObject(stopEvent, 0) != WAIT_OBJECT_0) {
        DWORD read = 0;
        if (!::ReadFile(endpoint, buffer.data(), kMaxRequestBytes, &read, nullptr)) continue;
        AnswerOne(folder, std::string(buffer.data(), read), stopEvent);
    }
}
