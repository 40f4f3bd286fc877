// The start-up and install-button rules on their own: font sizes from the screen
// width, the command word, the path refusals and the product folder.
#include <gtest/gtest.h>

#include <regex>
#include <vector>

#include "foundation/text.h"
#include "installer/install_checks.h"
#include "installer/install_mode.h"
#include "installer/install_thread.h"
#include "installer/setup_values.h"
#include "support/test_support.h"

// The table brackets the width cutoff: 1024 and 1920 get the same largest sizes, 1921 already gets
// the next smaller set, and 2560 and 3840 shrink further. Moving the cutoff or changing any size
// fails on a named width.
TEST(SetupFonts, SizesFollowTheScreenWidth) {
    struct Case {
        int width, title, version, body;
    } cases[] = {{1024, 122, 114, 94}, {1920, 122, 114, 94}, {1921, 95, 89, 73}, {2560, 72, 67, 55}, {3840, 48, 44, 36}};
    for (const Case& c : cases) {
        EXPECT_EQ(TitleFontTenths(c.width), c.title) << c.width;
        EXPECT_EQ(VersionFontTenths(c.width), c.version) << c.width;
        EXPECT_EQ(BodyFontTenths(c.width), c.body) << c.width;
    }
}

// The test expects only the second space-separated piece to count, matched case-insensitively and
// as a whole word. "now update" and "updates" are false, and a third piece is ignored. The quoted
// program path with a space is expected false, so quotes do not keep that path in one piece.
TEST(SetupCommandLine, OnlyTheSecondPieceCounts) {
    struct Case {
        const char* line;
        bool update;
    } cases[] = {{"C:\\setup\\OrmVexInstall.exe update", true},
                 {"C:\\setup\\OrmVexInstall.exe UPDATE", true},
                 {"C:\\setup\\OrmVexInstall.exe   Update  ", true},
                 {"C:\\setup\\OrmVexInstall.exe update now", true},
                 {"C:\\setup\\OrmVexInstall.exe now update", false},
                 {"C:\\setup\\OrmVexInstall.exe updates", false},
                 {"C:\\setup\\OrmVexInstall.exe", false},
                 {"\"C:\\my setup\\OrmVexInstall.exe\" update", false}};
    for (const Case& c : cases) EXPECT_EQ(IsUpdateCommandLine(c.line), c.update) << c.line;
}

// Each case names the first refusal the path should meet, so order is checked as well as outcome.
// The non-ASCII path also holds a space, yet it must get the non-ASCII refusal rather than the
// space one.
TEST(SetupPathRules, RefusalsInTheirOrder) {
    const std::string again = ToGbk(L"，请重新选择。");
    struct Case {
        std::string path;
        std::wstring refusal;  // empty: accepted
    };
    std::vector<Case> cases = {
        {"E:\\", L""},
        {"E:\\ormvexdata\\", L""},
        {ToGbk(L"C:\\安装 目录"), L"暂不用支持安装到中文路径："},
        {"C:/ormvex", L"路径格式不正确："},
        {"CD:\\ormvex", L"路径格式不正确："},
        {"ormvex\\here", L"路径格式不正确："},
        {"\\\\server\\share", L"路径格式不正确："},
        {"C:\\my ormvex", L"安装路径不能含有空格："},
        // A folder must be a plain absolute path that the system reads as the text itself.
        {"E:", L""},
        {"E:\\ormvex-data_1.2\\ormvex1234", L""},
        {"C:\\ormvexq\\..\\data", L"路径格式不正确："},
        {"C:\\ormvexq\\.\\data\\", L"路径格式不正确："},
        {"C:\\ormvex\\..", L"路径格式不正确："},
        {"C:ormvex", L"路径格式不正确："},
        {"C:\\PROGRA~1\\ormvex", L"路径格式不正确："},
        {"C:\\ormvex\\\\data", L"路径格式不正确："},
        {"C:\\ormvex.\\data", L"路径格式不正确："},
        {"C:\\ormvex\\CON", L"路径格式不正确："},
        {"C:\\ormvex\\data:stream", L"路径格式不正确："},
        {"C:\\ormvex\t1", L"路径格式不正确："},
    };
    // Each of these punctuation characters inside an otherwise valid folder name must give the
    // format refusal, e.g. "C:\\ormvex&pwn".
    for (const char* special : {"&", "|", "^", "%", "!", "(", ")", "<", ">", "*", "?", "\"", ";", ",", "="})
        cases.push_back({std::string("C:\\ormvex") + special + "pwn", L"路径格式不正确："});
    for (const Case& c : cases) {
        // The expected refusal is the message start, then the path exactly as given, then the
        // common ending. For "C:\\my ormvex" that is the space message, "C:\\my ormvex" and the
        // ending. An empty refusal expects an empty string, which is how PathRefusal accepts a
        // path.
        const std::string expected = c.refusal.empty() ? std::string() : ToGbk(c.refusal) + c.path + again;
        EXPECT_EQ(PathRefusal(c.path), expected) << c.path;
    }
}

// A drive root, with or without its backslash, gets "ormvex" plus four digits and a backslash
// appended. A path already holding the lower-case product name is returned unchanged.
TEST(SetupPathRules, ProductFolderIsAddedToPathsWithoutIt) {
    const std::regex appended(R"(E:\\ormvex[0-9]{4}\\)");
    EXPECT_TRUE(std::regex_match(WithProductFolder("E:\\"), appended)) << WithProductFolder("E:\\");
    EXPECT_TRUE(std::regex_match(WithProductFolder("E:"), appended)) << WithProductFolder("E:");
    EXPECT_EQ(WithProductFolder("E:\\ormvexdata\\"), "E:\\ormvexdata\\");
    // The test is case-sensitive, and doubled backslashes are cleaned only on appending.
    EXPECT_TRUE(std::regex_match(WithProductFolder("E:\\ORMVEX\\"), std::regex(R"(E:\\ORMVEX\\ormvex[0-9]{4}\\)")));
    EXPECT_EQ(WithProductFolder("E:\\\\ormvex"), "E:\\\\ormvex");
    EXPECT_TRUE(std::regex_match(WithProductFolder("E:\\\\data"), std::regex(R"(E:\\data\\ormvex[0-9]{4}\\)")));
}

// Only the pattern is checked: the default path on drive D is a fixed folder with a four-digit
// product folder below it.
TEST(SetupPathRules, DefaultPathOnADrive) {
    const std::string first = InstallPathOnDrive('D');
    EXPECT_TRUE(std::regex_match(first, std::regex(R"(D:\\ormtech\.local\\ormvex[0-9]{4}\\)"))) << first;
}

// A folder counts as holding the engine if it has "ormvex.exe" or that name with ".del" added. A
// different program name, or a longer ".del" name, does not count.
TEST(SetupEarlierInstallation, EngineProgramMovedAsideStillCounts) {
    struct Case {
        const char* files[2];
        bool there;
    } cases[] = {
        {{"ormvex.exe", nullptr}, true},
        {{"ormvex.exe.del", nullptr}, true},  // an upgrade ended between moving aside and copying in
        {{"ormvex.exe", "ormvex.exe.del"}, true},
        {{"ormvexd.exe", "ormvex.exe.1700000000.del"}, false},
        {{nullptr, nullptr}, false},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh scratch folder so files of earlier cases cannot make a later one
        // pass.
        testing_support::ScratchFolder dir;
        for (const char* file : c.files) {
            if (file) {
                ASSERT_TRUE(testing_support::WriteFileBytes(dir / file, "MZ"));
            }
        }
        // The message names only the first file, or "(none)" for the empty case.
        EXPECT_EQ(EngineProgramThere(dir.Path()), c.there) << (c.files[0] ? c.files[0] : "(none)");
    }
}

TEST(SetupLinks, PagesOnTheMakersSiteOverHttps) {
    EXPECT_EQ(MakerPageAddress(kProductPagePath), std::string("https://") + ORMVEX_MAKER_SITE + "/soft/vex/");
    EXPECT_EQ(MakerPageAddress(kAgreementPagePath), std::string("https://") + ORMVEX_MAKER_SITE + "/document/xuke.html");
}

// The dialog acts on a run's result only once the worker has let go of the run: a
// result stored while the worker is still busy reads as running.
TEST(SetupWorkerState, ResultCountsOnlyOnceTheWorkerIsNoLongerBusy) {
    struct Case {
        bool busy;
        InstallState stored, seen;
    } cases[] = {{true, InstallState::Running, InstallState::Running},
                 {true, InstallState::Succeeded, InstallState::Running},
                 {true, InstallState::Failed, InstallState::Running},
                 {false, InstallState::Succeeded, InstallState::Succeeded},
                 {false, InstallState::Failed, InstallState::Failed}};
    // Each case sets both fields by hand on a fresh run object, so SettledState is checked on its
    // inputs alone without starting a worker.
    for (const Case& c : cases) {
        CInstallRun run;
        run.m_bBusy = c.busy;
        run.m_nState = c.stored;
        EXPECT_EQ(SettledState(run), c.seen) << c.busy << " " << static_cast<int>(c.stored);
    }
}
