#include "channel/engine_channel.h"

#include <chrono>
#include <utility>
#include <thread>

#include "channel/engine_endpoint.h"
#include "channel/machine_exchange_lock.h"
#include "foundation/aes.h"
#include "foundation/files.h"
#include "foundation/product.h"
#include "foundation/scramble.h"
#include "foundation/text.h"

namespace {

// The engine writes its answer within a second or two; after 40 polls 100 ms apart
// (about 4 s) the exchange gives up.
constexpr int kAnswerPollAttempts = 40;
constexpr std::chrono::milliseconds kAnswerPollInterval{100};
// Lets an engine that writes the file in place finish it before it is read.
constexpr std::chrono::milliseconds kAnswerSettleDelay{100};

constexpr char kAnswerFile[] = "config\\_panel.db";

std::string EngineNotRunningText() { return ProductName() + ToGbk(L"未运行"); }

constexpr const char* kCommandWords[] = {"showme", "geturl", "getport", "getinfo",
                                         "getauth", "adduser", "setinfo", "setport"};

bool IsCommandWord(const std::string& word) {
    for (const char* known : kCommandWords) {
        if (word == known) return true;
    }
    return false;
}

class LockGuard {
public:
    explicit LockGuard(CRITICAL_SECTION& lock) : lock_(lock) { ::EnterCriticalSection(&lock_); }
    ~LockGuard() { ::LeaveCriticalSection(&lock_); }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    CRITICAL_SECTION& lock_;
};

}  // namespace

CEngineChannel::CEngineChannel(std::string installFolder) : installFolder_(std::move(installFolder)) {
    ::InitializeCriticalSection(&ChannelLock);
}

CEngineChannel::~CEngineChannel() { ::DeleteCriticalSection(&ChannelLock); }

void CEngineChannel::FillChannelKey() {
    if (ChannelKey.empty()) ChannelKey = Unscrambled(scrambled::kChannelKey);
}

const std::string& CEngineChannel::ChannelKeyText() {
    LockGuard guard(ChannelLock);
    FillChannelKey();
    return ChannelKey;
}

bool CEngineChannel::ExchangeWithEngine(const std::string& request, const std::string& installFolder,
                                        std::string& answer) {
    // The engine answers into a file of the installation it serves.
    const std::string folder = WithBackslash(installFolder.empty() ? ModuleFolder() : installFolder);
    const std::string answerFile = folder + kAnswerFile;

    // One exchange at a time in this process, and on the machine.
    LockGuard guard(ChannelLock);
    const CMachineExchangeLock machineLock;
    answer.clear();
    if (!machineLock.Held()) return false;
    // A stale answer (a late one of an earlier exchange) must never pass for this
    // one. Removed under the locks: outside them, a second sender would delete the
    // answer that the exchange in progress is waiting for. One that cannot be removed
    // would be read as this exchange's answer, so nothing is sent.
    if (PathIs(answerFile, false) && !DeleteFileForce(answerFile)) return false;
    // The key is unscrambled on the first exchange and kept.
    FillChannelKey();
    // The request goes out in one write; an engine that does not serve the endpoint is
    // not awaited.
    if (!WriteEngineRequest(request, false)) {
        answer = EngineNotRunningText();
        return false;
    }
    bool received = false;
    std::string opened;
    for (int attempt = 0; attempt < kAnswerPollAttempts; ++attempt) {
        if (PathIs(answerFile, false)) {
            std::this_thread::sleep_for(kAnswerSettleDelay);
            std::string sealed;
            ReadWholeFile(sealed, answerFile);
            opened = CAesText(ChannelKey).OpenText(sealed);
            received = true;
            break;
        }
        std::this_thread::sleep_for(kAnswerPollInterval);
    }
    // The answer file is ours to remove, read or not.
    answer = opened;
    DeleteFileForce(answerFile);
    return received;  // the guards leave the locks
}

bool CEngineChannel::SendEngineCommand(const std::string& word, const std::string& parameters,
                                       std::string& answer) {
    // Only the engine's own words travel; anything else never reaches it.
    if (!IsCommandWord(word)) {
        answer = "<data>" + ToGbk(L"方法参数错误") + "</data>";
        return false;
    }
    // The status thread skips its check while this waits.
    const std::string request = "<cmd>" + word + "</cmd>" + parameters;
    ++RequestBusy_;
    ExchangeWithEngine(request, installFolder_, answer);
    --RequestBusy_;
    // Exactly "1": "01" or "1 " are not a success.
    return TextBetween(answer, "<status>", "</status>") == "1";
}
