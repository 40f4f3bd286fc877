// The real OrmVexInstall.exe under Wine, each case in a fresh prefix: which mode it
// chooses at start, every refusal of the install button with its exact text, the
// version question, and whole runs checked from outside.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <regex>

#include "channel/standin_engine.h"
#include "foundation/files.h"
#include "foundation/product.h"
#include "foundation/scramble.h"
#include "foundation/text.h"
#include "foundation/unique_handle.h"
#include "panel/panel_driver.h"
#include "setup_driver.h"
#include "support/registry_values.h"
#include "support/test_support.h"

#include <shlobj.h>

using namespace setup_testing;
using testing_support::FileExists;
using testing_support::FolderExists;
using testing_support::kOwnRegistryView;
using testing_support::kRegistryView64;
using testing_support::ReadFileText;
using testing_support::ReadRegistryText;
using testing_support::ShellLinkFields;
using testing_support::WaitFor;

namespace {

// The default wait for the setup window in most tests here.
constexpr auto kWindowLimit = 20s;
// The setup window's own 50 ms timer hides it; its thread may be held up a while.
constexpr auto kHideLimit = 10s;
// Ends in a backslash, because the driver helpers append sub-paths to it directly.
constexpr char kInstalled[] = "C:\\ormvexold\\";

// A read-only path field is how the tests tell upgrade mode from a new installation.
bool IsReadOnly(HWND dialog, int id) { return (::GetWindowLongW(::GetDlgItem(dialog, id), GWL_STYLE) & ES_READONLY) != 0; }
bool IsEnabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }

// The whole text is replaced at once with WM_SETTEXT; no keystrokes are sent.
void TypePath(HWND dialog, const std::wstring& path) {
    ::SendMessageW(::GetDlgItem(dialog, kPathField), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
}

// The agreement tick, clicked and seen ticked through the hidden box it drives.
void TickAgreement(HWND dialog) {
    ClickControl(dialog, kAgreeTick);
    // Polled for up to 5 s rather than read once, so a click the window handles after ClickControl
    // returns still counts.
    ASSERT_TRUE(WaitFor(
        [&] { return ::SendMessageW(::GetDlgItem(dialog, kAgreeBox), BM_GETCHECK, 0, 0) == BST_CHECKED; }, 5s));
}

// After a refusal the window is usable again and its status line is empty.
void ExpectIdleAgain(HWND dialog) {
    // Only the enabled states are waited for; the choose button and the empty status line are then
    // read once.
    EXPECT_TRUE(WaitFor([&] { return IsEnabled(dialog, kPathField) && IsEnabled(dialog, IDOK); }, 5s));
    EXPECT_TRUE(IsEnabled(dialog, kChooseButton));
    EXPECT_EQ(ChildText(dialog, kStatusLine), L"");
}

std::string Log(const std::string& folder) { return UpdateLog(folder); }
bool ServiceRunning(const char* name) { return ServiceState(name) == SERVICE_RUNNING; }
bool BothServicesRunning() { return ServiceRunning(kEngineServiceName) && ServiceRunning(kWatchdogServiceName); }

// The 8192-byte buffer holds the configuration and the strings it points to. If the service cannot
// be opened or queried, the result is 0; the caller compares with SERVICE_AUTO_START, so either
// case fails that check.
DWORD ServiceStartType(const char* name) {
    UniqueServiceHandle manager(::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    UniqueServiceHandle service(::OpenServiceA(manager.get(), name, SERVICE_QUERY_CONFIG));
    std::vector<BYTE> buffer(8192, 0);
    DWORD needed = 0;
    auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.data());
    if (!service || !::QueryServiceConfigA(service.get(), config, static_cast<DWORD>(buffer.size()), &needed))
        return 0;
    return config->dwStartType;
}

// Restart actions as the control manager stores them. Wine accepts them and stores
// nothing (the query fails with ERROR_INVALID_LEVEL); only a system that keeps
// them can show them.
void ExpectRestartActionsUnlessWineDropsThem(const char* name) {
    UniqueServiceHandle manager(::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    UniqueServiceHandle service(::OpenServiceA(manager.get(), name, SERVICE_QUERY_CONFIG));
    ASSERT_TRUE(service) << name;
    std::vector<BYTE> buffer(8192, 0);
    DWORD needed = 0;
    if (!::QueryServiceConfig2A(service.get(), SERVICE_CONFIG_FAILURE_ACTIONS, buffer.data(),
                                static_cast<DWORD>(buffer.size()), &needed)) {
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL)) << name;
        return;
    }
    // lpsaActions points into the same buffer, so the buffer must stay alive while the actions are
    // read.
    const auto* actions = reinterpret_cast<SERVICE_FAILURE_ACTIONSA*>(buffer.data());
    // At least one action is required, and every action must be a restart.
    ASSERT_GT(actions->cActions, 0u) << name;
    for (DWORD i = 0; i < actions->cActions; ++i) EXPECT_EQ(actions->lpsaActions[i].Type, SC_ACTION_RESTART) << name;
}

// The common Programs folder plus the product's group, in GBK with a trailing backslash; the
// second whole run expects this folder to be absent.
std::string ProgramGroup() {
    wchar_t path[MAX_PATH] = {};
    ::SHGetSpecialFolderPathW(nullptr, path, CSIDL_COMMON_PROGRAMS, FALSE);
    return ToGbk(path) + ToGbk(L"\\Orm软件\\防入侵集群系统\\");
}

std::string DesktopFolder() {
    wchar_t path[MAX_PATH] = {};
    ::SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE);
    // A trailing backslash is added so link file names can be appended directly.
    return ToGbk(path) + "\\";
}

// Seconds since `start`, written where the test log keeps it.
void ReportDuration(const char* what, std::chrono::steady_clock::time_point start) {
    // The time is printed and also stored as a test property, so it appears in the XML report.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::cout << what << ": " << seconds << " s" << std::endl;
    ::testing::Test::RecordProperty(what, std::to_string(seconds));
}

// The address the recorder standing in for the browser was asked to open.
constexpr char kOpenedFile[] = "C:\\opened_address.txt";
// The wait's result is ignored: a recorder that never wrote the file makes the comparison against
// the expected address fail instead.
std::string OpenedAddress() {
    WaitFor([] { return FileExists(kOpenedFile); }, 15s);
    return ReadFileText(kOpenedFile);
}

}  // namespace

// ---- Mode selection -------------------------------------------------------------

TEST(SetupModes, WithoutRecordProposesAFreshEditableFolder) {
    SetupRun run;
    HWND dialog = run.WaitSetupWindow(kWindowLimit);
    ASSERT_NE(dialog, nullptr);
    const std::wstring path = ChildText(dialog, kPathField);
    // A four-digit numbered folder below the proposed root on C: or D:, with a trailing backslash;
    // three digits or another drive does not match.
    EXPECT_TRUE(std::regex_match(ToGbk(path), std::regex(R"([CD]:\\ormtech\.local\\ormvex[0-9]{4}\\)"))) << ToGbk(path);
    EXPECT_FALSE(IsReadOnly(dialog, kPathField));
    EXPECT_EQ(ChildText(dialog, kVersionLine), L"1.1.0");
    RECT r{};
    ::GetWindowRect(dialog, &r);
    // The outer rectangle must be exactly 600 by 410 pixels.
    EXPECT_EQ(r.right - r.left, 600);
    EXPECT_EQ(r.bottom - r.top, 410);
    SaveScreenshot(dialog, "setup_dialog");
}

struct ModeCase {
    const char* name;
    // Written without the trailing backslash, e.g. "C:\ormvexold"; the table still expects the
    // field to show kInstalled with its backslash.
    bool record;          // an installation record naming kInstalled (without its backslash)
    bool folderThere;     // kInstalled exists, holding version 1.2.0 so an unattended run stops at once
    const char* arguments;
    bool unattended;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class SetupModeTable : public ::testing::TestWithParam<ModeCase> {};

// Only record and folder together give the recorded path, read-only. "update" as the only
// argument, in any letter case, starts an unattended run; "now update" does not. Example
// "UpdateWord": record, folder at 1.2.0 and "update" lead to a read-only kInstalled, the start
// line and the refusal in the log, an idle window and no message box within 1 s.
TEST_P(SetupModeTable, ChoosesTheMode) {
    const ModeCase& c = GetParam();
    if (c.folderThere) PrepareInstallation(kInstalled, "1.2.0");
    // The trailing backslash is cut off before the path is written to the record.
    if (c.record) WriteRecord(std::string(kInstalled).substr(0, std::string(kInstalled).size() - 1));
    SetupRun run(c.arguments);
    HWND dialog = run.WaitSetupWindow(kWindowLimit);
    ASSERT_NE(dialog, nullptr);
    const std::wstring path = ChildText(dialog, kPathField);
    if (c.record && c.folderThere) {
        EXPECT_EQ(ToGbk(path), kInstalled);
        EXPECT_TRUE(IsReadOnly(dialog, kPathField));
    } else {
        EXPECT_NE(ToGbk(path).find("ormtech.local"), std::string::npos) << ToGbk(path);
        EXPECT_FALSE(IsReadOnly(dialog, kPathField));
    }
    if (c.unattended) {
        // Started at once; the newer installed version is refused in the log only, and
        // the window stays open and usable.
        const std::string expected = ToGbk(L"启动在线升级") + "\r\n";
        // Up to 10 s for the refusal to reach the log; the exact lines are checked below.
        ASSERT_TRUE(WaitFor([&] { return Log(kInstalled).find(ToGbk(L"无法升级到更陈旧的版本。")) != std::string::npos; }, 10s))
            << Log(kInstalled);
        const std::string log = Log(kInstalled);
        // Log lines start with a tab and end in CRLF; both lines must appear whole.
        EXPECT_NE(log.find("\t" + expected), std::string::npos);
        EXPECT_NE(log.find("\t" + ToGbk(L"当前系统已经安装过更新的版本：1.2.0，无法升级到更陈旧的版本。") + "\r\n"),
                  std::string::npos);
        ExpectIdleAgain(dialog);
        EXPECT_TRUE(run.IsRunning());
        // A one-second wait shows that no message box came with the refusal.
        EXPECT_EQ(run.WaitMessageBox(1s).window, nullptr);
    } else {
        // Without an unattended run, nothing is written to the installed folder's log.
        EXPECT_FALSE(FileExists(std::string(kInstalled) + "log\\update.log"));
        EXPECT_TRUE(IsEnabled(dialog, IDOK));
    }
}

// The third argument makes each case's name its test name.
INSTANTIATE_TEST_SUITE_P(
    SetupModes, SetupModeTable,
    ::testing::Values(ModeCase{"NoRecord", false, false, "", false},
                      ModeCase{"RecordedFolderGoneUpdateIgnored", true, false, "update", false},
                      ModeCase{"RecordedFolderThere", true, true, "", false},
                      ModeCase{"UpdateWord", true, true, "update", true},
                      ModeCase{"UpperCaseUpdateWord", true, true, "UPDATE", true},
                      ModeCase{"UpdateAsThirdWord", true, true, "now update", false}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

// ---- Refusals of the install button ----------------------------------------------

struct RefusalCase {
    const char* name;
    const wchar_t* path;
    bool tick;
    // Created with a stub ormips.exe before the installer starts.
    const char* hostProductFolder;  // a folder holding ormips.exe, or null
    const wchar_t* title;
    const wchar_t* text;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class SetupRefusalTable : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SetupRefusalTable, RefusesWithItsTextAndTouchesNothing) {
    const RefusalCase& c = GetParam();
    // The folder and its stub file exist before the run, so the installer can find them when
    // install is pressed.
    if (c.hostProductFolder) {
        ::CreateDirectoryA(c.hostProductFolder, nullptr);
        ASSERT_TRUE(testing_support::WriteFileBytes(std::string(c.hostProductFolder) + "\\ormips.exe", "MZ"));
    }
    SetupRun run;
    HWND dialog = run.WaitSetupWindow(kWindowLimit);
    ASSERT_NE(dialog, nullptr);
    // Without a path, the proposed one stays; the "NoAgreement" case relies on that.
    if (c.path) TypePath(dialog, c.path);
    // The folder an accepted press would have made: the field's path (the proposed one
    // may be on C: or D:), a relative one below the installer's working folder.
    const std::string pathInField = ToGbk(ChildText(dialog, kPathField));
    if (c.path) {
        // The field must give back exactly what was typed, so the paths in the texts below can be
        // compared.
        ASSERT_EQ(pathInField, ToGbk(c.path));
    }
    ASSERT_FALSE(pathInField.empty());
    // A path without ':' counts as relative and resolves below the installer's working folder:
    // "ormvex\here" would become "C:\setup\ormvex\here".
    const bool relative = pathInField.find(':') == std::string::npos;
    const std::string wouldWrite = relative ? "C:\\setup\\" + pathInField : pathInField;
    if (c.tick) TickAgreement(dialog);
    PressButton(dialog, IDOK);
    MessageBoxSeen box = run.WaitMessageBox(10s);
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(box.title, c.title);
    EXPECT_EQ(box.text, c.text);
    // Refusals show only OK; the confirmation question is the one with Cancel.
    EXPECT_FALSE(box.cancelShown);
    // Input errors are warnings; a folder of the single-host product is an error.
    EXPECT_EQ(box.kindColour, c.hostProductFolder ? testing_support::kKindRed : testing_support::kKindOrange);
    // Only one refusal box is saved as a picture.
    if (std::string(c.name) == "NoAgreement") SaveScreenshot(box.window, "message_box");
    ASSERT_TRUE(AnswerMessageBox(box, IDOK));
    ExpectIdleAgain(dialog);
    // A refusal must not create the installation record.
    EXPECT_FALSE(FileExists(RecordPath()));
    if (c.hostProductFolder) {
        // The folder was there before; it still holds the host product's file alone.
        std::vector<std::string> names;
        // Only the stub may be in the host product's folder after the refusal.
        ListFolderNames("", names, std::string(c.hostProductFolder) + "\\");
        EXPECT_EQ(names, std::vector<std::string>{"ormips.exe"});
    } else {
        // For every other case, the folder an accepted press would have made must not exist.
        EXPECT_FALSE(FolderExists(wouldWrite)) << wouldWrite;
    }
}

// Each case holds the box's exact title and text; the path in the text is the one typed, and the
// last text breaks its line with "\r\n".
INSTANTIATE_TEST_SUITE_P(
    SetupRefusals, SetupRefusalTable,
    ::testing::Values(
        RefusalCase{"NoAgreement", nullptr, false, nullptr, L"Orm·防入侵集群系统",
                    L"请先勾选“我已阅读并同意使用许可协议”"},
        RefusalCase{"ChineseBeforeBlank", L"C:\\安装 目录", true, nullptr, L"Orm·防入侵集群系统",
                    L"暂不用支持安装到中文路径：C:\\安装 目录，请重新选择。"},
        RefusalCase{"ForwardSlash", L"C:/ormvex", true, nullptr, L"Orm·防入侵集群系统",
                    L"路径格式不正确：C:/ormvex，请重新选择。"},
        RefusalCase{"TwoLetterDrive", L"CD:\\ormvex", true, nullptr, L"Orm·防入侵集群系统",
                    L"路径格式不正确：CD:\\ormvex，请重新选择。"},
        RefusalCase{"RelativePath", L"ormvex\\here", true, nullptr, L"Orm·防入侵集群系统",
                    L"路径格式不正确：ormvex\\here，请重新选择。"},
        RefusalCase{"Blank", L"C:\\my ormvex", true, nullptr, L"Orm·防入侵集群系统",
                    L"安装路径不能含有空格：C:\\my ormvex，请重新选择。"},
        RefusalCase{"ParentSegment", L"C:\\ormvexq\\..\\data", true, nullptr, L"Orm·防入侵集群系统",
                    L"路径格式不正确：C:\\ormvexq\\..\\data，请重新选择。"},
        RefusalCase{"InterpreterCharacters", L"C:\\ormvex5&pwn&x", true, nullptr, L"Orm·防入侵集群系统",
                    L"路径格式不正确：C:\\ormvex5&pwn&x，请重新选择。"},
        RefusalCase{"ShortNameHidingABlank", L"C:\\PROGRA~1\\ormvex", true, nullptr, L"Orm·防入侵集群系统",
                    L"路径格式不正确：C:\\PROGRA~1\\ormvex，请重新选择。"},
        RefusalCase{"SingleHostProduct", L"C:\\ormvexhost", true, "C:\\ormvexhost", L"Orm·防入侵集群系统",
                    L"指定目录已存在Orm·防入侵系统文件，无法安装到此目录，\r\n请重新选择安装目录。"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// ---- Installed version -------------------------------------------------------------

struct VersionCase {
    const char* name;
    const char* version;
    // True expects the upgrade question with Cancel; false expects the refusal with OK alone.
    bool asked;  // the upgrade question; otherwise the refusal
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class SetupVersionTable : public ::testing::TestWithParam<VersionCase> {};

// The installed version is compared with the installer's 1.1.0. Per the table, "1.0.9", "1.1" and
// "1.1.0" are asked; "1.1.1" and "1.2" are refused. So "1.1" counts as no newer than 1.1.0.
TEST_P(SetupVersionTable, AsksOrRefuses) {
    const VersionCase& c = GetParam();
    PrepareInstallation(kInstalled, c.version);
    // Unlike the mode table, the record keeps its trailing backslash here.
    WriteRecord(kInstalled);
    SetupRun run;
    HWND dialog = run.WaitSetupWindow(kWindowLimit);
    ASSERT_NE(dialog, nullptr);
    TickAgreement(dialog);
    PressButton(dialog, IDOK);
    MessageBoxSeen box = run.WaitMessageBox(10s);
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(box.title, L"Orm·防入侵集群系统");
    EXPECT_EQ(box.kindColour, testing_support::kKindOrange);  // a question, or the version refusal's warning
    // Widened character by character, which holds for the ASCII digits and dots of these versions.
    const std::wstring version(c.version, c.version + strlen(c.version));
    if (c.asked) {
        EXPECT_EQ(box.text, L"当前已经安装了版本V" + version + L"，继续安装V1.1.0吗？\r\n升级安装将不会丢失既有的配置信息。");
        EXPECT_TRUE(box.cancelShown);
    } else {
        EXPECT_EQ(box.text, L"当前系统已经安装过更新的版本：" + version + L"，无法升级到更陈旧的版本。");
        EXPECT_FALSE(box.cancelShown);
    }
    // Cancel ends the question and OK ends the refusal; both must leave the window usable.
    ASSERT_TRUE(AnswerMessageBox(box, c.asked ? IDCANCEL : IDOK));
    ExpectIdleAgain(dialog);
    // After either answer, no second box appears, no log is started and no install time is
    // recorded.
    EXPECT_EQ(run.WaitMessageBox(1s).window, nullptr);
    EXPECT_FALSE(FileExists(std::string(kInstalled) + "log\\update.log"));
    EXPECT_EQ(ReadRecord("settime"), "");
}

INSTANTIATE_TEST_SUITE_P(SetupVersions, SetupVersionTable,
                         ::testing::Values(VersionCase{"Older", "1.0.9", true}, VersionCase{"ShortOlder", "1.1", true},
                                           VersionCase{"Same", "1.1.0", true}, VersionCase{"NewerPatch", "1.1.1", false},
                                           VersionCase{"NewerMinor", "1.2", false}),
                         [](const ::testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

// A chosen folder (no record) that holds a newer version is refused like the recorded one.
TEST(SetupChosenFolder, WithANewerVersionIsRefused) {
    const std::string chosen = "C:\\ormvexnewer\\";
    // This folder has no record; it is reached only by typing its path.
    PrepareInstallation(chosen, "1.2.0");
    SetupRun run;
    HWND dialog = run.WaitSetupWindow(kWindowLimit);
    ASSERT_NE(dialog, nullptr);
    TypePath(dialog, L"C:\\ormvexnewer\\");
    TickAgreement(dialog);
    PressButton(dialog, IDOK);
    MessageBoxSeen box = run.WaitMessageBox(10s);
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(box.text, L"当前系统已经安装过更新的版本：1.2.0，无法升级到更陈旧的版本。");
    EXPECT_FALSE(box.cancelShown);
    ASSERT_TRUE(AnswerMessageBox(box, IDOK));
    ExpectIdleAgain(dialog);
    EXPECT_EQ(run.WaitMessageBox(1s).window, nullptr);
    EXPECT_FALSE(FileExists(chosen + "log\\update.log"));
    // A refused chosen folder must not create the record.
    EXPECT_FALSE(FileExists(RecordPath()));
}

// ---- The confirmation -------------------------------------------------------------

struct QuestionCase {
    const char* name;
    const wchar_t* typed;
    bool engineThere;           // the typed folder holds ormvex.exe already
    const wchar_t* questionRe;  // the whole question, as a regular expression over GBK bytes
};

void PrintTo(const QuestionCase& c, std::ostream* os) { *os << c.name; }

class SetupQuestionTable : public ::testing::TestWithParam<QuestionCase> {};

// Each case types a folder, ticks the agreement, presses install, matches the question's whole
// text, then cancels.
TEST_P(SetupQuestionTable, NamesTheFolderAndCancelTouchesNothing) {
    const QuestionCase& c = GetParam();
    // A bare engine file turns the question into its "files already there" form.
    if (c.engineThere) {
        ::CreateDirectoryA("C:\\ormvexbare", nullptr);
        ASSERT_TRUE(testing_support::WriteFileBytes("C:\\ormvexbare\\ormvex.exe", "MZ"));
    }
    SetupRun run;
    HWND dialog = run.WaitSetupWindow(kWindowLimit);
    ASSERT_NE(dialog, nullptr);
    TypePath(dialog, c.typed);
    TickAgreement(dialog);
    PressButton(dialog, IDOK);
    MessageBoxSeen box = run.WaitMessageBox(10s);
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(box.title, L"Orm·防入侵集群系统");
    EXPECT_TRUE(box.cancelShown);
    // Read while the question is still open: in the appending cases the field already shows the
    // extended path, which the question names in brackets.
    const std::string pathNow = ToGbk(ChildText(dialog, kPathField));
    // The pattern is matched against the GBK bytes of the text, so both sides are converted first.
    EXPECT_TRUE(std::regex_match(ToGbk(box.text), std::regex(ToGbk(c.questionRe)))) << ToGbk(box.text);
    EXPECT_NE(ToGbk(box.text).find("[" + pathNow + "]"), std::string::npos) << pathNow;
    ASSERT_TRUE(AnswerMessageBox(box, IDCANCEL));
    ExpectIdleAgain(dialog);
    // Cancel must not leave the folder behind, unless it held the engine before the run.
    EXPECT_FALSE(FolderExists(pathNow) && !c.engineThere);
}

// Per the table, "C:\ormvexnew" is taken as typed. "C:\data" and upper-case "E:\ORMVEX\" get a
// four-digit numbered product folder appended, with a trailing backslash.
INSTANTIATE_TEST_SUITE_P(
    SetupQuestions, SetupQuestionTable,
    ::testing::Values(
        QuestionCase{"FolderNamedForTheProduct", L"C:\\ormvexnew", false,
                     LR"(确定安装Orm·防入侵集群系统到\[C:\\ormvexnew\]吗？\r\n注意：卸载时会删除该目录下的文件。)"},
        QuestionCase{"ProductFolderAppended", L"C:\\data", false,
                     LR"(确定安装Orm·防入侵集群系统到\[C:\\data\\ormvex[0-9]{4}\\\]吗？\r\n注意：卸载时会删除该目录下的文件。)"},
        QuestionCase{"UpperCaseNameGetsTheFolder", L"E:\\ORMVEX\\", false,
                     LR"(确定安装Orm·防入侵集群系统到\[E:\\ORMVEX\\ormvex[0-9]{4}\\\]吗？\r\n注意：卸载时会删除该目录下的文件。)"},
        QuestionCase{"EngineAlreadyThere", L"C:\\ormvexbare", true,
                     LR"(指定目录已存在防入侵集群系统的相关文件，确定安装Orm·防入侵集群系统到\[C:\\ormvexbare\]吗？)"}),
    [](const ::testing::TestParamInfo<QuestionCase>& info) { return std::string(info.param.name); });

// ---- Whole runs ------------------------------------------------------------------

TEST(SetupRuns, NewInstallationThroughTheWindows) {
    const std::string folder = "C:\\ormvexsite\\";
    const std::string panel = folder + "OrmVexPanel.exe";
    // The service must already answer before the run, so the installer's address lookup gets this
    // answer.
    AddressService addressService("203.0.113.7");
    ASSERT_TRUE(addressService.WaitAnswering());
    // Opened pages go to the recorder, which OpenedAddress reads later.
    ASSERT_TRUE(panel_testing::RegisterAddressRecorder("C:\\setup\\"));
    // Cleared first, so the clipboard text checked later can only come from this run.
    testing_support::ClearClipboard();
    SetupRun run;
    HWND dialog = run.WaitSetupWindow(kWindowLimit);
    ASSERT_NE(dialog, nullptr);
    TypePath(dialog, L"C:\\ormvexsite\\");
    TickAgreement(dialog);
    PressButton(dialog, IDOK);
    MessageBoxSeen box = run.WaitMessageBox(10s);
    ASSERT_NE(box.window, nullptr);
    // Timing starts at the confirmation press and ends when the success dialog is found.
    const auto started = std::chrono::steady_clock::now();
    PressButton(box.window, IDOK);

    HWND success = run.WaitSuccessDialog(120s);
    ASSERT_NE(success, nullptr);
    ReportDuration("new installation, confirmation to success dialog", started);
    // The setup window hides itself on its own thread, 50 ms after the worker asked it
    // to; the success dialog, run by the worker, can show first.
    const bool visibleWithSuccess = ::IsWindowVisible(dialog) != FALSE;
    const auto found = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitFor([&] { return !::IsWindowVisible(dialog); }, kHideLimit));
    std::cout << "setup window visible when the success dialog was found: " << (visibleWithSuccess ? "yes" : "no")
              << "; hidden after further "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - found).count()
              << " ms" << std::endl;
    EXPECT_EQ(Text(success), SetupTitle());
    // The address service answered with an IPv4 address: the field shows the public
    // address, built from the local one under the new entry path.
    const std::string shown = ToGbk(ChildText(success, kAddressField));
    std::smatch entry;
    // The entry path is eight lower-case letters or digits; the captured group builds the local
    // address the engine must serve.
    ASSERT_TRUE(std::regex_match(shown, entry, std::regex(R"(http://203\.0\.113\.7:6689/([0-9a-z]{8}))"))) << shown;
    const std::string local = "http://localhost:6689/" + entry[1].str();
    SaveScreenshot(success, "success_dialog");
    // Copy puts exactly the public address on the clipboard as CF_TEXT, and says so.
    ClickControl(success, kCopyArea);
    MessageBoxSeen notice = run.WaitMessageBox(10s);
    ASSERT_NE(notice.window, nullptr);
    EXPECT_EQ(notice.title, L"Orm·防入侵集群系统");
    EXPECT_EQ(notice.text, L"复制成功，请在本地浏览器访问！\r\n建议使用：Chrome、FireFox、Microsoft Edge、360安全浏览器");
    EXPECT_FALSE(notice.cancelShown);
    EXPECT_EQ(notice.kindColour, testing_support::kKindGrey);
    // The clipboard must hold exactly the text shown in the field.
    EXPECT_EQ(testing_support::ClipboardText(), shown);
    ASSERT_TRUE(AnswerMessageBox(notice, IDOK));
    // Open shows the local address in the browser; the dialog stays.
    ClickControl(success, kOpenArea);
    // Open hands the local address, not the public one, to the recorder.
    EXPECT_EQ(OpenedAddress(), local);
    EXPECT_TRUE(::IsWindow(success));
    // Close on the success dialog ends the whole process.
    PressButton(success, kCloseButton);
    ASSERT_TRUE(run.WaitExit(20s));

    // Files and the log folder.
    for (const char* name : {"OrmVexPanel.exe", "ormvex.exe", "ormvexd.exe", "update.exe", "http\\index.html",
                             "config\\config.db", "sqlite3.dll", "ReadMe.txt"})
        EXPECT_TRUE(FileExists(folder + name)) << name;
    EXPECT_TRUE(FolderExists(folder + "recycle"));
    EXPECT_TRUE(FolderExists(folder + "log"));
    // Both services automatic, to be restarted on failure, running; the engine serves
    // the address the run made.
    EXPECT_TRUE(WaitFor(BothServicesRunning, 30s));
    // Both services must start automatically and restart on failure.
    for (const char* service : {"ormvex", "ormvexd"}) {
        EXPECT_EQ(ServiceStartType(service), static_cast<DWORD>(SERVICE_AUTO_START)) << service;
        ExpectRestartActionsUnlessWineDropsThem(service);
    }
    EXPECT_EQ(EngineLocalUrl(folder), local);
    // The uninstall entry and the autostart value.
    const std::string uninstallKey = Unscrambled(scrambled::kUninstallParentKey) + kEngineServiceName;
    const std::pair<const char*, std::string> values[] = {
        {"DisplayIcon", panel},
        {"DisplayName", ToGbk(L"Orm·防入侵集群系统")},
        {"DisplayVersion", "1.1.0"},
        {"Publisher", "Ormtech"},
        {"UninstallPath", panel + " uninstall"},
        {"UninstallString", panel + " uninstall"},
    };
    for (const auto& [name, data] : values)
        EXPECT_EQ(ReadRegistryText(uninstallKey, name, kRegistryView64), data) << name;
    // The autostart value is read from the test's own registry view and holds the quoted panel
    // path followed by "-autorun".
    EXPECT_EQ(ReadRegistryText(Unscrambled(scrambled::kRunKeyPath), kAutorunValueName, kOwnRegistryView),
              "\"" + panel + "\" -autorun");
    // The links, read back through the shell.
    const std::string group = ProgramGroup();
    // Each case gives a link's path and the target, icon, arguments and description expected when
    // the link is read back.
    struct LinkCase {
        std::string link, target, icon, arguments, description;
    } links[] = {
        {DesktopFolder() + ToGbk(L"Orm·防入侵集群系统.lnk"), panel, panel, "", ToGbk(L"Orm·防入侵集群系统")},
        {group + ToGbk(L"打开[Orm·防入侵集群系统]托盘.lnk"), panel, panel, "", ToGbk(L"打开[Orm·防入侵集群系统]托盘")},
        {group + ToGbk(L"打开[Orm·防入侵集群系统]面板.lnk"), local, panel, "", ToGbk(L"打开[Orm·防入侵集群系统]面板")},
        // The shell keeps the quoted target without its quotes.
        {folder + "uninstall.lnk", panel, panel, "uninstall", ToGbk(L"卸载防入侵集群系统")},
        {group + ToGbk(L"卸载[Orm·防入侵集群系统].lnk"), folder + "uninstall.lnk", folder + "uninstall.lnk", "",
         ToGbk(L"卸载[Orm·防入侵集群系统]")},
    };
    for (const LinkCase& c : links) {
        SCOPED_TRACE(c.link);
        ShellLinkFields fields;
        ASSERT_TRUE(testing_support::ReadShellLink(c.link, fields));
        std::string target = ToGbk(fields.target);
        // Wine's link object keeps a target that is no file as a path below the
        // folder the installer ran in ("C:\setup\http:\localhost:6689\...").
        if (c.target == local && target != local) {
            std::string asPath = "C:\\setup\\" + local;
            ReplaceAll("//", asPath, "/");
            ReplaceAll("/", asPath, "\\");
            EXPECT_EQ(target, asPath);
        } else {
            EXPECT_EQ(target, c.target);
        }
        EXPECT_EQ(ToGbk(fields.icon), c.icon);
        EXPECT_EQ(ToGbk(fields.arguments), c.arguments);
        EXPECT_EQ(ToGbk(fields.description), c.description);
        // The expected working folder is the link's drive root, e.g. "C:\" for a link on drive C.
        EXPECT_EQ(ToGbk(fields.workingFolder), c.link.substr(0, 3));
    }
    // The installation record, and the panel started for the tray.
    EXPECT_EQ(ReadRecord("apppath"), folder);
    // The install time is written as "YYYY-MM-DD hh:mm:ss".
    EXPECT_TRUE(std::regex_match(ReadRecord("settime"), std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")));
    std::wstring panelLine;
    // Polled for up to 20 s, until a process with the panel's file name is found.
    EXPECT_TRUE(WaitFor([&] { return !(panelLine = RunningCommandLine(L"OrmVexPanel.exe")).empty(); }, 20s));
    // The panel's path may be quoted or not. The word must be "autorun", matched without letter
    // case; this is not the "-autorun" form of the run value.
    EXPECT_TRUE(std::regex_match(ToGbk(panelLine), std::regex(R"(.*OrmVexPanel\.exe"? autorun)", std::regex::icase)))
        << ToGbk(panelLine);
}

TEST(SetupRuns, NewInstallationWithoutDesktopLinksAsksTheEngineForItsAddress) {
    const std::string folder = "C:\\ormvexplain\\";
    // An answer that is no IPv4 address leaves the public address empty.
    AddressService addressService("not-an-address");
    ASSERT_TRUE(addressService.WaitAnswering());
    ASSERT_TRUE(panel_testing::RegisterAddressRecorder("C:\\setup\\"));
    SetupRun run;
    HWND dialog = run.WaitSetupWindow(kWindowLimit);
    ASSERT_NE(dialog, nullptr);
    TypePath(dialog, L"C:\\ormvexplain\\");
    // The desktop tick starts ticked; one click must leave its hidden box unchecked.
    ClickControl(dialog, kDesktopTick);
    ASSERT_TRUE(WaitFor(
        [&] { return ::SendMessageW(::GetDlgItem(dialog, kDesktopBox), BM_GETCHECK, 0, 0) == BST_UNCHECKED; }, 5s));
    TickAgreement(dialog);
    PressButton(dialog, IDOK);
    MessageBoxSeen box = run.WaitMessageBox(10s);
    ASSERT_NE(box.window, nullptr);
    PressButton(box.window, IDOK);

    HWND success = run.WaitSuccessDialog(120s);
    ASSERT_NE(success, nullptr);
    // The field shows the local address, the one the engine reports.
    const std::string shown = ToGbk(ChildText(success, kAddressField));
    // With no public address, the field shows the engine's local address.
    EXPECT_TRUE(std::regex_match(shown, std::regex(R"(http://localhost:6689/[0-9a-z]{8})"))) << shown;
    EXPECT_EQ(EngineLocalUrl(folder), shown);
    ClickControl(success, kOpenArea);
    EXPECT_EQ(OpenedAddress(), shown);
    EXPECT_TRUE(::IsWindow(success));
    // Nothing public to copy: told so, and the dialog ends the run.
    ClickControl(success, kCopyArea);
    MessageBoxSeen notice = run.WaitMessageBox(10s);
    ASSERT_NE(notice.window, nullptr);
    EXPECT_EQ(notice.title, L"Orm·防入侵集群系统");
    EXPECT_EQ(notice.text, L"网址获取出错");
    EXPECT_FALSE(notice.cancelShown);
    EXPECT_EQ(notice.kindColour, testing_support::kKindGrey);
    PressButton(notice.window, IDOK);
    ASSERT_TRUE(run.WaitExit(20s));

    // No links anywhere; the rest of a new installation is there.
    EXPECT_FALSE(FileExists(DesktopFolder() + ToGbk(L"Orm·防入侵集群系统.lnk")));
    // The desktop tick covers the program group and the uninstall link too; the uninstall registry
    // entry is still written.
    EXPECT_FALSE(FolderExists(ProgramGroup()));
    EXPECT_FALSE(FileExists(folder + "uninstall.lnk"));
    EXPECT_EQ(ReadRegistryText(Unscrambled(scrambled::kUninstallParentKey) + kEngineServiceName, "UninstallString",
                               kRegistryView64),
              folder + "OrmVexPanel.exe uninstall");
    EXPECT_TRUE(WaitFor(BothServicesRunning, 30s));
    EXPECT_EQ(ReadRecord("apppath"), folder);
}

TEST(SetupRuns, UnattendedUpgradeLogsAndEndsByItself) {
    // The same version as the installer's, so the unattended run goes ahead rather than being
    // refused.
    PrepareInstallation(kInstalled, "1.1.0");
    const std::string database = std::string(kInstalled) + "config\\config.db";
    const std::string customerData = "the customer's rules and hosts";
    ASSERT_TRUE(testing_support::WriteFileBytes(database, customerData));
    WriteRecord(kInstalled);
    SetupRun run("update");
    ASSERT_TRUE(run.WaitExit(120s)) << Log(kInstalled);
    const std::string log = Log(kInstalled);
    // Both lines must be whole, tab-prefixed and CRLF-ended, with the start before the finish.
    const size_t started = log.find("\t" + ToGbk(L"启动在线升级") + "\r\n");
    const size_t finished = log.find("\t" + ToGbk(L"升级完成！") + "\r\n");
    ASSERT_NE(started, std::string::npos) << log;
    ASSERT_NE(finished, std::string::npos) << log;
    EXPECT_LT(started, finished);
    // The stub engine must have been replaced by the payload's.
    EXPECT_NE(ReadFileText(std::string(kInstalled) + "ormvex.exe"), "MZ old engine");
    EXPECT_TRUE(FileExists(std::string(kInstalled) + "update.exe"));
    EXPECT_EQ(ReadRecord("apppath"), kInstalled);
    EXPECT_NE(ReadRecord("settime"), "");
    // An upgrade keeps the engine's configuration (the payload carries a database of
    // its own) and writes no uninstall entry.
    EXPECT_EQ(ReadFileText(database), customerData);
    // No value at all: an upgrade must not write an uninstall entry.
    EXPECT_EQ(ReadRegistryText(Unscrambled(scrambled::kUninstallParentKey) + kEngineServiceName, "UninstallString",
                               kRegistryView64),
              std::nullopt);
    // The panel comes back through its autostart value at the next logon, not now.
    EXPECT_EQ(RunningCommandLine(L"OrmVexPanel.exe"), L"");
}

TEST(SetupRuns, UnattendedRunOverANewerVersionIsRefusedInTheLogAndStaysOpen) {
    PrepareInstallation(kInstalled, "1.2.0");
    WriteRecord(kInstalled);
    SetupRun run("update");
    // The refusal must appear as a whole log line.
    const std::string refusal = "\t" + ToGbk(L"当前系统已经安装过更新的版本：1.2.0，无法升级到更陈旧的版本。") + "\r\n";
    ASSERT_TRUE(WaitFor([&] { return Log(kInstalled).find(refusal) != std::string::npos; }, 30s)) << Log(kInstalled);
    // No message box and no end: the window stays open and usable, as after any refusal.
    EXPECT_EQ(run.WaitMessageBox(2s).window, nullptr);
    EXPECT_TRUE(run.IsRunning());
    // The setup window is found again, so it is still there and still matches its title and path
    // field.
    EXPECT_NE(run.WaitSetupWindow(5s), nullptr);
    EXPECT_EQ(ReadFileText(std::string(kInstalled) + "ormvex.exe"), "MZ old engine");
    // A refused run must not record an install time.
    EXPECT_EQ(ReadRecord("settime"), "");
}

TEST(SetupRuns, ClosingDuringTheRunAsksFirst) {
    SetupRun run;
    HWND dialog = run.WaitSetupWindow(kWindowLimit);
    ASSERT_NE(dialog, nullptr);
    TypePath(dialog, L"C:\\ormvexbusy\\");
    TickAgreement(dialog);
    PressButton(dialog, IDOK);
    MessageBoxSeen confirm = run.WaitMessageBox(10s);
    ASSERT_NE(confirm.window, nullptr);
    PressButton(confirm.window, IDOK);
    // The status line shows the installing text once the worker runs, and install is then
    // disabled.
    ASSERT_TRUE(WaitFor([&] { return ChildText(dialog, kStatusLine) == L"正在安装..."; }, 10s));
    EXPECT_FALSE(IsEnabled(dialog, IDOK));

    // Cancel keeps the run going; OK ends the process.
    const std::wstring question = L"正在执行安装任务，中断安装可能导致问题，确定中断吗？";
    PressButton(dialog, kCloseButton);
    MessageBoxSeen box = run.WaitMessageBox(10s);
    ASSERT_NE(box.window, nullptr);
    // This question uses a shorter title than the other boxes.
    EXPECT_EQ(box.title, L"Orm");
    EXPECT_EQ(box.text, question);
    EXPECT_TRUE(box.cancelShown);
    EXPECT_EQ(box.kindColour, testing_support::kKindOrange);
    // After Cancel, the process must still be running.
    ASSERT_TRUE(AnswerMessageBox(box, IDCANCEL));
    EXPECT_TRUE(run.IsRunning());
    PressButton(dialog, kCloseButton);
    box = run.WaitMessageBox(10s);
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(box.text, question);
    // OK on the same question ends the process within 10 s.
    PressButton(box.window, IDOK);
    EXPECT_TRUE(run.WaitExit(10s));
    // A run ended at this stage has not written the record's path.
    EXPECT_EQ(ReadRecord("apppath"), "");
}

TEST(SetupFolderChoice, UpgradeKeepsItsPath) {
    PrepareInstallation(kInstalled, "1.0.9");
    WriteRecord(kInstalled);
    SetupRun run;
    HWND dialog = run.WaitSetupWindow(kWindowLimit);
    ASSERT_NE(dialog, nullptr);
    // In upgrade mode the choose button refuses with an error box and leaves the path alone.
    PressButton(dialog, kChooseButton);
    MessageBoxSeen box = run.WaitMessageBox(10s);
    ASSERT_NE(box.window, nullptr);
    EXPECT_EQ(box.title, L"Orm");
    EXPECT_EQ(box.text, L"升级安装不能修改安装路径！");
    EXPECT_FALSE(box.cancelShown);
    EXPECT_EQ(box.kindColour, testing_support::kKindRed);
    ASSERT_TRUE(AnswerMessageBox(box, IDOK));
    EXPECT_EQ(ToGbk(ChildText(dialog, kPathField)), kInstalled);
}

TEST(SetupFolderChoice, CancelledChooserLeavesThePath) {
    SetupRun run;
    HWND dialog = run.WaitSetupWindow(kWindowLimit);
    ASSERT_NE(dialog, nullptr);
    const std::wstring before = ChildText(dialog, kPathField);
    PressButton(dialog, kChooseButton);
    // The folder chooser is found as a visible top-level window of the installer process owned by
    // the setup window. Every poll rescans the z-order, and the last match wins.
    HWND chooser = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            chooser = nullptr;
            for (HWND window = ::GetTopWindow(nullptr); window; window = ::GetWindow(window, GW_HWNDNEXT)) {
                DWORD owner = 0;
                ::GetWindowThreadProcessId(window, &owner);
                if (owner == run.Id() && window != dialog && ::IsWindowVisible(window) &&
                    ::GetWindow(window, GW_OWNER) == dialog)
                    chooser = window;
            }
            return chooser != nullptr;
        },
        10s));
    SaveScreenshot(chooser, "folder_chooser");
    // PressButton also checks that a user could reach Cancel.
    PressButton(chooser, IDCANCEL);
    ASSERT_TRUE(WaitFor([&] { return !::IsWindow(chooser); }, 5s));
    // Cancelling the chooser must leave the field's text exactly as it was.
    EXPECT_EQ(ChildText(dialog, kPathField), before);
}

TEST(SetupRuns, InteractiveUpgradeOverARunningEngine) {
    testing_support::StandinEngine engine;
    ASSERT_TRUE(engine.Start());
    const std::string folder = engine.Folder();
    // The question expects version 1.1.0, so the engine's cache.ini must exist before the
    // installer starts.
    ASSERT_TRUE(WaitFor([&] { return FileExists(folder + "config\\cache.ini"); }, 10s));
    WriteRecord(folder);
    SetupRun run;
    HWND dialog = run.WaitSetupWindow(kWindowLimit);
    ASSERT_NE(dialog, nullptr);
    // Record and folder are both present, so the window opens in upgrade mode with the path
    // read-only.
    EXPECT_TRUE(IsReadOnly(dialog, kPathField));
    TickAgreement(dialog);
    PressButton(dialog, IDOK);
    MessageBoxSeen question = run.WaitMessageBox(10s);
    ASSERT_NE(question.window, nullptr);
    EXPECT_EQ(question.text, L"当前已经安装了版本V1.1.0，继续安装V1.1.0吗？\r\n升级安装将不会丢失既有的配置信息。");
    PressButton(question.window, IDOK);
    // The status line shows the upgrading text, not the installing one.
    EXPECT_TRUE(WaitFor([&] { return ChildText(dialog, kStatusLine) == L"正在升级..."; }, 10s));

    HWND success = run.WaitSuccessDialog(120s);
    ASSERT_NE(success, nullptr);
    // No new entry path on an upgrade: the address is the one the engine reports.
    const std::string address = ToGbk(ChildText(success, kAddressField));
    // The address must start with the engine's local host and port.
    EXPECT_EQ(address.rfind("http://localhost:6689", 0), 0u) << address;
    PressButton(success, kCloseButton);
    ASSERT_TRUE(run.WaitExit(20s));

    EXPECT_TRUE(FileExists(folder + "update.exe"));
    EXPECT_TRUE(WaitFor(BothServicesRunning, 30s));
    EXPECT_EQ(ReadRecord("apppath"), folder);
    EXPECT_NE(ReadRecord("settime"), "");
    // As with the unattended upgrade, an interactive upgrade writes no uninstall entry.
    EXPECT_EQ(ReadRegistryText(Unscrambled(scrambled::kUninstallParentKey) + kEngineServiceName, "UninstallString",
                               kRegistryView64),
              std::nullopt);
    // The failure word must appear nowhere in the upgrade's log.
    EXPECT_EQ(Log(folder).find(ToGbk(L"失败")), std::string::npos) << Log(folder);
}
