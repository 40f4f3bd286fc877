/*
 * Tests that unpack a payload carried in a module and place it in an installation folder, plus
 * tests of how the staging folder is chosen. Each placement test builds a folder, often with
 * InstallOldProduct, and wraps a fixture zip in a PayloadCarrier. It passes a PlacementRequest
 * from Request to UnpackAndPlacePayload and checks the Placed, Incomplete or Failed result, the
 * files left behind and update.log. The StagingFolder tests call CreateFreshStagingFolder
 * directly. It must return a new, empty "temp\new_<seconds>" folder, pass over names already taken
 * or leading elsewhere, and return "" when "temp" itself is a link or a file.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/files.h"
#include "foundation/text.h"
#include "foundation/unique_handle.h"
#include "installer/payload_placement.h"
#include "support/payload_resource.h"
#include "support/test_support.h"

namespace {

using testing_support::FileExists;
using testing_support::Fixture;
using testing_support::FolderExists;
using testing_support::FolderLink;
using testing_support::PayloadCarrier;
using testing_support::ReadFileText;
using testing_support::ScratchFolder;
using testing_support::WriteFileBytes;
using namespace std::chrono_literals;

// A started program holds its file within moments; under load it can take a second or more.
constexpr auto kProgramStartLimit = 20s;

std::string Program(const std::string& name) { return testing_support::TestProgramFolder() + name; }

// An installed product: old programs, pages, configuration and the files kept as they are.
void InstallOldProduct(const std::string& d) {
    // "temp" must exist for the staging folder to be made inside it. "http\old" exists so the
    // upgrade test can show the old "http" folder is replaced as a whole rather than merged.
    for (const char* folder : {"config", "http", "http\\old", "log", "temp"}) ::CreateDirectoryA((d + folder).c_str(), nullptr);
    for (const char* program : {"ormvex.exe", "ormvexd.exe", "OrmVexPanel.exe", "update.exe"})
        WriteFileBytes(d + program, std::string("old ") + program);
    WriteFileBytes(d + "http\\index.html", "<html>old</html>");
    WriteFileBytes(d + "http\\old\\page.html", "only the old version had this");
    // config.db, ReadMe.txt and sqlite3.dll are kept as they are by an upgrade (checked at
    // 665-667), while a new installation gets the payload's own copies (687-689).
    WriteFileBytes(d + "config\\config.db", "the customer's database");
    WriteFileBytes(d + "ReadMe.txt", "old readme");
    WriteFileBytes(d + "sqlite3.dll", "old sqlite");
}

// failureReason and newInstallation keep their defaults here; showError is left unset. Tests that
// need any of them set them on the returned request. With unattended false, a failure goes to
// showError instead of update.log.
PlacementRequest Request(const std::string& d, HMODULE module, bool unattended) {
    PlacementRequest request;
    request.installDir = d;
    request.unattended = unattended;
    request.updateLog = d + "log\\update.log";
    request.payloadModule = module;
    return request;
}

TEST(PayloadPlacement, UpgradeKeepsTheConfigurationAndReplacesTheRest) {
    ScratchFolder dir;
    const std::string d = dir / "ormvex1234\\";
    ::CreateDirectoryA(d.c_str(), nullptr);
    InstallOldProduct(d);
    PayloadCarrier carrier(dir.Path(), Fixture("payload_full.zip"));
    ASSERT_NE(carrier.Module(), nullptr);

    EXPECT_EQ(UnpackAndPlacePayload(Request(d, carrier.Module(), true)), PlacementResult::Placed);

    EXPECT_EQ(ReadFileText(d + "ormvex.exe"), "new engine");
    EXPECT_EQ(ReadFileText(d + "ormvexd.exe"), "new watchdog");
    EXPECT_EQ(ReadFileText(d + "OrmVexPanel.exe"), "new panel");
    EXPECT_EQ(ReadFileText(d + "update.exe"), "new updater");
    EXPECT_EQ(ReadFileText(d + "config\\config.db"), "the customer's database");
    EXPECT_EQ(ReadFileText(d + "ReadMe.txt"), "old readme");
    EXPECT_EQ(ReadFileText(d + "sqlite3.dll"), "old sqlite");
    EXPECT_EQ(ReadFileText(d + "http\\index.html"), "<html>new</html>");
    EXPECT_EQ(ReadFileText(d + "http\\js\\app.js"), "new script");
    EXPECT_FALSE(FolderExists(d + "http\\old"));
    EXPECT_EQ(ReadFileText(d + "tools\\helper.txt"), "new tool");
    // Orm.url and the "recycle" folder are not made by InstallOldProduct, so their presence shows
    // the placement created them.
    EXPECT_TRUE(FolderExists(d + "recycle"));
    EXPECT_TRUE(FileExists(d + "Orm.url"));
    EXPECT_TRUE(FileExists(d + "config\\quitpanel.txt"));  // the signal for a running panel
    std::vector<std::string> staging;
    EXPECT_EQ(ListFolderNames("", staging, d + "temp\\"), 0u) << "the staging folder is removed";
    // The log exists from earlier runs of nothing; an empty file means no failure line was
    // written.
    EXPECT_EQ(ReadFileText(d + "log\\update.log"), "");  // nothing went wrong
}

// No old product exists, only "log", so every member, kept files included, comes from the payload.
TEST(PayloadPlacement, NewInstallationGetsEverything) {
    ScratchFolder dir;
    const std::string d = dir / "fresh\\";
    ::CreateDirectoryA(d.c_str(), nullptr);
    ::CreateDirectoryA((d + "log").c_str(), nullptr);
    PayloadCarrier carrier(dir.Path(), Fixture("payload_full.zip"));
    EXPECT_EQ(UnpackAndPlacePayload(Request(d, carrier.Module(), false)), PlacementResult::Placed);
    EXPECT_EQ(ReadFileText(d + "config\\config.db"), "fresh database");
    EXPECT_EQ(ReadFileText(d + "ReadMe.txt"), "new readme");
    EXPECT_EQ(ReadFileText(d + "sqlite3.dll"), "new sqlite");
    // There was no config folder to signal in, so the quitpanel.txt check is false.
    EXPECT_FALSE(FileExists(d + "config\\quitpanel.txt"));  // there was no config folder to signal in
}

// A kept file that is missing is not kept as missing: the payload's sqlite3.dll fills the gap.
TEST(PayloadPlacement, DeletedSqliteIsRestored) {
    ScratchFolder dir;
    const std::string d = dir / "ormvex1\\";
    ::CreateDirectoryA(d.c_str(), nullptr);
    InstallOldProduct(d);
    ::DeleteFileA((d + "sqlite3.dll").c_str());
    PayloadCarrier carrier(dir.Path(), Fixture("payload_full.zip"));
    EXPECT_EQ(UnpackAndPlacePayload(Request(d, carrier.Module(), true)), PlacementResult::Placed);
    EXPECT_EQ(ReadFileText(d + "sqlite3.dll"), "new sqlite");
}


TEST(PayloadPlacement, RunningProgramsAreReplacedThroughDel) {
    ScratchFolder dir;
    const std::string d = dir / "ormvex2\\";
    ::CreateDirectoryA(d.c_str(), nullptr);
    InstallOldProduct(d);
    ASSERT_TRUE(::CopyFileA(Program("test_sleeper.exe").c_str(), (d + "ormvex.exe").c_str(), FALSE));
    // The sleeper runs from ormvex.exe, so Windows holds that file while it lives; 60000 keeps it
    // alive well past the test.
    UniqueHandleKernel engine = testing_support::StartProgram("\"" + d + "ormvex.exe" + "\" 60000");
    ASSERT_TRUE(engine);
    // Placement must not begin before the image is held, or the rename-aside path would not be
    // exercised.
    ASSERT_TRUE(testing_support::WaitUntilProgramHoldsFile(d + "ormvex.exe", kProgramStartLimit));
    PayloadCarrier carrier(dir.Path(), Fixture("payload_full.zip"));

    EXPECT_EQ(UnpackAndPlacePayload(Request(d, carrier.Module(), true)), PlacementResult::Placed);
    EXPECT_EQ(ReadFileText(d + "ormvex.exe"), "new engine");
    // The held program cannot be overwritten, so it is renamed to ormvex.exe.del and the new
    // engine takes its name.
    EXPECT_TRUE(FileExists(d + "ormvex.exe.del"));
    // A zero timeout returns WAIT_TIMEOUT only while the process still runs, here from the renamed
    // file.
    EXPECT_EQ(::WaitForSingleObject(engine.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "still running from .del";

    // A second upgrade while the old program still runs from ormvex.exe.del.
    ASSERT_TRUE(::CopyFileA(Program("test_sleeper.exe").c_str(), (d + "ormvexd.exe").c_str(), FALSE));
    // ormvex.exe.del is still held by the running sleeper, so this second placement meets a
    // leftover it cannot delete.
    EXPECT_EQ(UnpackAndPlacePayload(Request(d, carrier.Module(), true)), PlacementResult::Placed);
    EXPECT_EQ(ReadFileText(d + "ormvex.exe"), "new engine");
    // The locked leftover moved to a time-stamped name; the upgrade batch cleared the
    // unlocked ones.
    std::vector<std::string> leftovers;
    // Lists the leftovers matched by "del" in the installation folder, and exactly one must
    // remain: the held one under a new name.
    ListFolderNames("del", leftovers, d);
    ASSERT_EQ(leftovers.size(), 1u);
    const std::string stamped = leftovers[0];
    EXPECT_EQ(stamped.rfind("ormvex.exe.", 0), 0u) << stamped;
    // 11 is the length of "ormvex.exe." and 15 adds ".del". For "ormvex.exe.123.del" (18
    // characters), substr(11, 3) gives "123", which must be all digits.
    EXPECT_TRUE(IsDigitsText(stamped.substr(11, stamped.size() - 15))) << stamped;
    ::TerminateProcess(engine.get(), 0);
    ::WaitForSingleObject(engine.get(), 5000);
}

TEST(PayloadPlacement, MissingProgramPlacesNothingAndIsNotASuccess) {
    ScratchFolder dir;
    const std::string d = dir / "ormvex3\\";
    ::CreateDirectoryA(d.c_str(), nullptr);
    InstallOldProduct(d);
    // This payload lacks update.exe, so the whole upgrade is refused and every old file stays.
    PayloadCarrier carrier(dir.Path(), Fixture("payload_without_update.zip"));
    EXPECT_EQ(UnpackAndPlacePayload(Request(d, carrier.Module(), true)), PlacementResult::Incomplete);
    EXPECT_EQ(ReadFileText(d + "ormvex.exe"), "old ormvex.exe");
    EXPECT_EQ(ReadFileText(d + "http\\index.html"), "<html>old</html>");
    // Skips the first 19 characters of the line, the part before the tab, and compares only the
    // message.
    EXPECT_EQ(ReadFileText(d + "log\\update.log").substr(19), "\t" + ToGbk(L"文件缺失，无法升级！") + "\r\n");
}

TEST(PayloadPlacement, UnusablePayloadFailsWithItsMessage) {
    ScratchFolder dir;
    const std::string d = dir / "ormvex4\\";
    ::CreateDirectoryA(d.c_str(), nullptr);
    ::CreateDirectoryA((d + "log").c_str(), nullptr);
    {
        // An empty fixture path gives a carrier without a usable payload. The log names the
        // "src.zip" file under temp\new_ that could not be loaded.
        PayloadCarrier none(dir.Path(), "");
        EXPECT_EQ(UnpackAndPlacePayload(Request(d, none.Module(), true)), PlacementResult::Failed);
        const std::string log = ReadFileText(d + "log\\update.log");
        EXPECT_NE(log.find(ToGbk(L"加载资源文件 ") + d + "temp\\new_"), std::string::npos) << log;
        EXPECT_NE(log.find("src.zip" + ToGbk(L" 失败！")), std::string::npos) << log;
    }
    ::DeleteFileA((d + "log\\update.log").c_str());
    ScratchFolder other;
    PayloadCarrier damaged(other.Path(), Fixture("damaged.zip"));
    std::string shown;
    // Interactive run: the message reaches showError, and no update.log is written.
    PlacementRequest interactive = Request(d, damaged.Module(), false);
    interactive.showError = [&shown](const std::string& text) { shown = text; };
    EXPECT_EQ(UnpackAndPlacePayload(interactive), PlacementResult::Failed);
    EXPECT_EQ(shown, ToGbk(L"释放资源文件失败，请重新下载安装包！"));
    EXPECT_FALSE(FileExists(d + "log\\update.log"));  // interactive runs show instead of logging
}

}  // namespace

namespace {

// The staging folder is always one this run made: a folder of that name that is
// already there (a leftover, or one planted with content) is never written through.
TEST(StagingFolder, IsAlwaysMadeFreshBesideFoldersThatAreThere) {
    ScratchFolder dir;
    ASSERT_TRUE(::CreateDirectoryA((dir / "temp").c_str(), nullptr));
    // The names of this second and of the next ones are taken already, each holding a file.
    const long long now = std::stoll(NowSecondsText());
    std::vector<std::string> taken;
    // Takes the current second and the next three, each with a planted file, so the clock-based
    // name is taken even if a second passes before the call.
    for (long long second = now; second < now + 4; ++second) {
        const std::string folder = dir / "temp\\new_" + std::to_string(second) + "\\";
        ASSERT_TRUE(::CreateDirectoryA(folder.c_str(), nullptr));
        ASSERT_TRUE(WriteFileBytes(folder + "planted.txt", "planted"));
        taken.push_back(folder);
    }
    const std::string staging = CreateFreshStagingFolder(dir.Path());
    ASSERT_FALSE(staging.empty());
    EXPECT_EQ(staging.rfind(dir / "temp\\new_", 0), 0u) << staging;
    for (const std::string& folder : taken) EXPECT_NE(staging, folder);
    std::vector<std::string> names;
    ListFolderNames("", names, staging);
    // The returned folder must be empty, so it was made by this call and not reused.
    EXPECT_TRUE(names.empty()) << staging;
}

// Nothing of a run may land outside the installation folder: a "temp" folder or a
// staging name that leads elsewhere (a junction, or a link) is never written through.
TEST(StagingFolder, NeverWritesThroughAFolderThatLeadsElsewhere) {
    ScratchFolder dir, elsewhere;
    const std::string d = dir / "ormvex5\\";
    ASSERT_TRUE(::CreateDirectoryA(d.c_str(), nullptr));
    ASSERT_TRUE(::CreateDirectoryA((d + "log").c_str(), nullptr));
    // Makes "temp" a link to another scratch folder; an empty Why() means the link was created.
    FolderLink temp(d + "temp", elsewhere.Path());
    ASSERT_EQ(temp.Why(), "");

    EXPECT_EQ(CreateFreshStagingFolder(d), "");
    PayloadCarrier carrier(dir.Path(), Fixture("payload_full.zip"));
    ASSERT_NE(carrier.Module(), nullptr);
    // Placement needs the staging folder, so it fails, logs the folder it could not create, and
    // places no program.
    EXPECT_EQ(UnpackAndPlacePayload(Request(d, carrier.Module(), true)), PlacementResult::Failed);
    const std::string log = ReadFileText(d + "log\\update.log");
    EXPECT_NE(log.find(ToGbk(L"创建临时目录失败：") + d + "temp\\new_"), std::string::npos) << log;
    std::vector<std::string> names;
    // Nothing was written through the link.
    EXPECT_EQ(ListFolderNames("", names, elsewhere.Path()), 0u);
    EXPECT_TRUE(names.empty()) << names.front();
    EXPECT_FALSE(FileExists(d + "ormvex.exe"));
}

TEST(StagingFolder, AStagingNameThatLeadsElsewhereIsPassedBy) {
    ScratchFolder dir, elsewhere;
    ASSERT_TRUE(::CreateDirectoryA((dir / "temp").c_str(), nullptr));
    const long long now = std::stoll(NowSecondsText());
    std::vector<std::unique_ptr<FolderLink>> links;
    for (long long second = now; second < now + 4; ++second) {
        // Every clock-based name for the next four seconds is a link to the same outside folder.
        links.push_back(std::make_unique<FolderLink>(dir / "temp\\new_" + std::to_string(second), elsewhere.Path()));
        ASSERT_EQ(links.back()->Why(), "");
    }
    const std::string staging = CreateFreshStagingFolder(dir.Path());
    ASSERT_FALSE(staging.empty());
    // A missing folder also fails this check, since INVALID_FILE_ATTRIBUTES has every bit set.
    EXPECT_FALSE(::GetFileAttributesA(staging.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) << staging;
    // Writing into the staging folder and finding "elsewhere" still empty shows the write did not
    // pass through a link.
    ASSERT_TRUE(WriteFileBytes(staging + "staged.txt", "staged"));
    std::vector<std::string> names;
    ListFolderNames("", names, elsewhere.Path());
    EXPECT_TRUE(names.empty()) << staging;
}

TEST(StagingFolder, NoneWhenTempIsNoFolder) {
    ScratchFolder dir;
    // A file named "temp" leaves no place to make the staging folder, so the result is "".
    ASSERT_TRUE(WriteFileBytes(dir / "temp", "a file where the folder belongs"));
    EXPECT_EQ(CreateFreshStagingFolder(dir.Path()), "");
}

}  // namespace
