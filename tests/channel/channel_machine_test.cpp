// One engine exchange at a time on the whole machine: two clients whose in-process
// locks are apart (as two sessions' panels, or a panel and the installer, are) never
// delete or read each other's answers; a stale answer that cannot be removed is
// never sent after; answers written in place and missing addresses.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "channel/channel_test_support.h"
#include "channel/engine_channel.h"
#include "foundation/aes.h"
#include "foundation/scramble.h"
#include "foundation/text.h"
#include "foundation/unique_handle.h"
#include "support/test_support.h"

namespace {

using namespace testing_support;

// Each exchange waits for the stand-in's slow answer (500 ms), so that the other
// client's request always arrives while one is outstanding.
constexpr int kExchangesPerClient = 5;
constexpr auto kRunDeadline = std::chrono::seconds(60);
constexpr int kAnswerRounds = 16;
// Rounds in which the stand-in overran its time are not counted, up to this many in all.
constexpr int kMostAnswerRounds = 48;

struct ClientResult {
    int wrong = 0;
    std::string firstWrong;
};

// A refused "setoff" (wrong code) must never read as a success, and the port query
// beside it must get its own answer.
ClientResult Refused(CEngineChannel& channel) {
    ClientResult result;
    for (int i = 0; i < kExchangesPerClient; ++i) {
        std::string answer;
        const bool done =
            channel.SendEngineCommand("setinfo", "<setoff>1</setoff><istemp>1</istemp><softpass>xx</softpass>", answer);
        if (done || DataOf(answer) != ToGbk(L"授权码错误")) {
            if (result.wrong++ == 0) result.firstWrong = answer;
        }
    }
    return result;
}

ClientResult Port(CEngineChannel& channel) {
    ClientResult result;
    for (int i = 0; i < kExchangesPerClient; ++i) {
        std::string answer;
        const bool done = channel.SendEngineCommand("getport", "", answer);
        if (!done || FieldOf(answer, "port") != "6689") {
            if (result.wrong++ == 0) result.firstWrong = answer;
        }
    }
    return result;
}

TEST(ChannelMachine, TwoClientsNeverTakeEachOthersAnswers) {
    StandinEngine engine;
    ASSERT_TRUE(engine.WriteSettings("[standin]\r\nauthcode=right\r\n[test]\r\nanswer=slow\r\n"));
    ASSERT_TRUE(engine.Start());
    CEngineChannel first(engine.Folder()), second(engine.Folder());

    auto refused = std::async(std::launch::async, [&] { return Refused(first); });
    auto port = std::async(std::launch::async, [&] { return Port(second); });
    ASSERT_EQ(refused.wait_for(kRunDeadline), std::future_status::ready);
    ASSERT_EQ(port.wait_for(kRunDeadline), std::future_status::ready);

    const ClientResult a = refused.get(), b = port.get();
    EXPECT_EQ(a.wrong, 0) << "first wrong answer: " << a.firstWrong;
    EXPECT_EQ(b.wrong, 0) << "first wrong answer: " << b.firstWrong;
    // Both clients' requests reached the engine, none twice and none lost.
    const std::string requests = ReadFileText(engine.Folder() + "config\\standin_requests.txt");
    size_t lines = 0;
    for (size_t at = requests.find('\n'); at != std::string::npos; at = requests.find('\n', at + 1)) ++lines;
    EXPECT_EQ(lines, 2u * kExchangesPerClient);
}

TEST(ChannelMachine, AStaleAnswerThatCannotBeRemovedFailsTheExchangeWithoutSending) {
    StandinEngine engine;
    ASSERT_TRUE(engine.Start());
    CEngineChannel channel(engine.Folder());
    const std::string answerFile = engine.Folder() + "config\\_panel.db";
    ASSERT_TRUE(WriteFileBytes(answerFile, CAesText(Unscrambled(scrambled::kChannelKey))
                                               .SealText("<status>1</status><data><port>1111</port></data>")));
    // Held open without leave to delete, as another program's open handle does.
    UniqueFile holder(::CreateFileA(answerFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(holder) << ::GetLastError();
    ASSERT_FALSE(::DeleteFileA(answerFile.c_str())) << "the stale answer could be removed after all";

    std::string answer;
    EXPECT_FALSE(channel.SendEngineCommand("getport", "", answer));
    EXPECT_EQ(answer, "") << "the stale answer passed for this exchange's";
    EXPECT_EQ(ReadFileText(engine.Folder() + "config\\standin_requests.txt"), "") << "the request was sent";

    // Once the file can go, the next exchange removes it and gets its own answer.
    holder.reset();
    EXPECT_TRUE(channel.SendEngineCommand("getport", "", answer));
    EXPECT_EQ(FieldOf(answer, "port"), "6689");
}

struct AnswerCase {
    const char* name;
    const char* switches;  // the stand-in's [test] section
    const char* word;
    const char* tag;
    const char* value;
};

class ChannelAnswerForms : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(ChannelAnswerForms, AreReadWhole) {
    const AnswerCase& c = GetParam();
    StandinEngine engine;
    ASSERT_TRUE(engine.WriteSettings(std::string("[test]\r\n") + c.switches + "\r\n"));
    ASSERT_TRUE(engine.Start());
    CEngineChannel channel(engine.Folder());
    const bool inPlace = std::string(c.switches) == "answer=inplace";
    // An answer written in place appears at a random moment and is still incomplete
    // for 70 ms of the client's 100 ms between polls: a client that read it at once
    // would fail seven rounds in ten.
    int counted = 0, round = 0;
    for (; counted < kAnswerRounds && round < kMostAnswerRounds; ++round) {
        SCOPED_TRACE(round);
        std::string answer;
        const bool sent = channel.SendEngineCommand(c.word, "", answer);
        if (inPlace) {
            const long took = InPlaceTime(engine.Folder(), round + 1);
            ASSERT_GE(took, 0) << "the stand-in recorded no answer written in place for this round";
            if (took >= kEngineCompletesWithinMs) continue;
        }
        ++counted;
        EXPECT_TRUE(sent) << answer;
        EXPECT_EQ(FieldOf(answer, c.tag), c.value);
    }
    EXPECT_EQ(counted, kAnswerRounds) << "the stand-in took 100 ms or more in " << round - counted << " of " << round
                                      << " rounds";
}

INSTANTIATE_TEST_SUITE_P(
    Engine, ChannelAnswerForms,
    ::testing::Values(AnswerCase{"written_in_place", "answer=inplace", "getport", "port", "6689"},
                      AnswerCase{"written_in_place_longer", "answer=inplace", "getinfo", "localurl",
                                 "http://localhost:6689"},
                      AnswerCase{"empty_address", "localurl=empty", "geturl", "localurl", ""},
                      AnswerCase{"no_address_element", "localurl=missing", "getinfo", "onlylocal", "0"}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

}  // namespace
