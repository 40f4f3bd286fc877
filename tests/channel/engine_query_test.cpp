// The one-shot queries run the engine program itself, with or without its service.
#include <gtest/gtest.h>

#include "channel/channel_test_support.h"
#include "channel/engine_channel.h"
#include "channel/engine_query.h"
#include "foundation/aes.h"
#include "foundation/text.h"
#include "foundation/unique_handle.h"
#include "support/test_support.h"

namespace {

using namespace testing_support;

// True when no .tmp file is found in the engine's temp folder, judged by whether the find handle
// came back valid; this is where query answer files would remain.
bool TempFolderIsEmpty(const StandinEngine& engine) {
    WIN32_FIND_DATAA found{};
    UniqueFind find(::FindFirstFileA((engine.Folder() + "temp\\*.tmp").c_str(), &found));
    return !find;
}

struct QueryCase {
    const char* name;
    bool serviceRuns;
    const char* settings;
    const char* expectedInner;  // opened <orm> content
};

TEST(EngineQueries, GetUninstallInfoWithAndWithoutTheService) {
    const QueryCase cases[] = {
        {"service stopped, code needed", false, "[standin]\r\nauthcode=Code-42\r\n",
         "<id>standin-0001</id><pass>Code-42</pass><confirm>1</confirm>"},
        {"service running, no code", true, "[standin]\r\nuninstallcode=0\r\n",
         "<id></id><pass>ormvex2026</pass><confirm>1</confirm>"},
    };
    // Each case builds a fresh engine, and a running service is stopped at the end, so one case's
    // settings and service state do not carry into the next.
    for (const QueryCase& c : cases) {
        SCOPED_TRACE(c.name);
        StandinEngine engine;
        ASSERT_TRUE(engine.WriteSettings(c.settings));
        if (c.serviceRuns) {
            ASSERT_TRUE(engine.Start());
        }
        CEngineChannel channel(engine.Folder());
        const std::string answer = RunEngineQuery("getuninstallinfo", engine.Folder());
        // rfind at position 0 checks only for a prefix: the answer must start with <orm>, and the
        // whole answer is printed when it does not.
        ASSERT_EQ(answer.rfind("<orm>", 0), 0u) << answer;
        // The content is sealed with the same key the channel uses, so a channel built on the same
        // folder can open it for comparison.
        EXPECT_EQ(CAesText(channel.ChannelKeyText()).OpenText(TextBetween(answer, "<orm>", "</orm>")),
                  c.expectedInner);
        EXPECT_TRUE(TempFolderIsEmpty(engine)) << "a query's answer file is removed once read";
        if (c.serviceRuns) {
            ASSERT_TRUE(engine.Stop());
        }
    }
}

TEST(EngineQueries, GetEntryLocalUrlAfterInstallWithTheServiceStopped) {
    StandinEngine engine;
    // The service is never started here, so the entry address and the cached version must come
    // from what the install command itself wrote.
    EXPECT_EQ(RunProgram("\"" + engine.Program() + "\" install abcd1234", std::chrono::seconds(30)), 0);
    EXPECT_EQ(RunEngineQuery("getentrylocalurl", engine.Folder()), "<entry>http://localhost:6689/abcd1234</entry>");
    EXPECT_TRUE(TempFolderIsEmpty(engine));
    EXPECT_EQ(CacheValue(engine, "curr_version"), "1.1.0");
}

// An empty scratch folder holds no engine program, so the query has nothing to run and must answer
// with an empty string.
TEST(EngineQueries, MissingProgramGivesAnEmptyAnswer) {
    ScratchFolder folder;
    EXPECT_EQ(RunEngineQuery("getentrylocalurl", folder.Path()), "");
}

TEST(EngineQueries, StandinRefusesBadEntriesAndAnswerNamesOutsideItsTempFolder) {
    StandinEngine engine;
    const std::string program = "\"" + engine.Program() + "\" ";
    // Entry codes that are upper case, too short or too long, and answer names that climb out of
    // temp with either separator or give an absolute path, must each end with a nonzero exit code.
    for (const char* arguments : {"install ABCD1234", "install abc", "install abcd12345", "getentrylocalurl ..\\x.tmp",
                                  "getuninstallinfo C:\\x.tmp", "getentrylocalurl ../x.tmp"}) {
        SCOPED_TRACE(arguments);
        EXPECT_NE(RunProgram(program + arguments, std::chrono::seconds(30)), 0);
    }
    // Beyond the exit codes, none of the escaping names may have created its file, and no bad
    // entry may have been stored in the settings.
    EXPECT_FALSE(FileExists(engine.Folder() + "x.tmp"));
    EXPECT_FALSE(FileExists("C:\\x.tmp"));
    EXPECT_EQ(SettingValue(engine, "entry"), "");
}

}  // namespace
