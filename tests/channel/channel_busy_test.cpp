// RequestBusy with two senders at once: it stays set until the last one is done, so
// that the status thread never probes while a request still waits.
#include <gtest/gtest.h>

#include <future>

#include "channel/channel_test_support.h"
#include "channel/engine_channel.h"
#include "foundation/aes.h"
#include "foundation/scramble.h"
#include "foundation/unique_handle.h"
#include "support/test_support.h"

namespace {

using namespace testing_support;

constexpr auto kWireDeadline = std::chrono::seconds(3);
// One exchange waits at most about 4 s for its answer.
constexpr auto kExchangeDeadline = std::chrono::seconds(6);

// The endpoint served by the test itself, so that it answers when it chooses.
class Wire {
public:
    Wire() : slot_(::CreateMailslotA(Unscrambled(scrambled::kChannelEndpoint).c_str(), 0, 0, nullptr)) {}
    bool Serving() const { return slot_.get() != INVALID_HANDLE_VALUE; }
    bool HasMessage() const {
        DWORD next = 0, count = 0;
        if (!::GetMailslotInfo(slot_.get(), nullptr, &next, &count, nullptr) || next == MAILSLOT_NO_MESSAGE)
            return false;
        std::string message(next, '\0');
        DWORD read = 0;
        return ::ReadFile(slot_.get(), &message[0], next, &read, nullptr) != FALSE;
    }

private:
    UniqueFile slot_;
};

}  // namespace

TEST(ChannelBusy, StaysSetUntilTheLastOfTwoSendersIsDone) {
    Wire wire;
    ASSERT_TRUE(wire.Serving());
    StandinEngine engine;  // its folder only; the test answers
    CEngineChannel channel(engine.Folder());
    const std::string answerFile = engine.Folder() + "config\\_panel.db";
    const auto send = [&channel](const char* word) {
        return std::async(std::launch::async, [&channel, word] {
            std::string answer;
            return channel.SendEngineCommand(word, "", answer);
        });
    };
    const auto answer = [&answerFile] {
        return WriteFileBytes(answerFile,
                              CAesText(Unscrambled(scrambled::kChannelKey)).SealText("<status>1</status><data/>"));
    };

    auto first = send("getport");
    ASSERT_TRUE(WaitFor([&] { return wire.HasMessage(); }, kWireDeadline, std::chrono::milliseconds(1)));
    auto second = send("geturl");
    // The second sender is under way: it waits for the lock that the first holds.
    ASSERT_TRUE(WaitFor([&] { return channel.RequestBusy() == 2; }, kWireDeadline));

    ASSERT_TRUE(answer());
    ASSERT_EQ(first.wait_for(kExchangeDeadline), std::future_status::ready);
    EXPECT_TRUE(first.get());
    EXPECT_NE(channel.RequestBusy(), 0) << "the second sender still waits";

    ASSERT_TRUE(WaitFor([&] { return wire.HasMessage(); }, kWireDeadline, std::chrono::milliseconds(1)));
    EXPECT_NE(channel.RequestBusy(), 0) << "the second sender waits for its answer";
    ASSERT_TRUE(answer());
    ASSERT_EQ(second.wait_for(kExchangeDeadline), std::future_status::ready);
    EXPECT_TRUE(second.get());
    EXPECT_EQ(channel.RequestBusy(), 0);
}
