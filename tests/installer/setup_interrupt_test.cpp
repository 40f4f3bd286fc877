// Answering OK to the interrupt question while the worker is at work ends the
// installer at once, cleanly, with the worker where it stood. The payload's engine
// program is the start recorder, held while the hold file exists: the worker waits for
// the engine's "install" run, after the payload was placed, and stays there.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "foundation/scramble.h"
#include "foundation/text.h"
#include "foundation/unique_handle.h"
#include "payload_carrier.h"
#include "setup_driver.h"
#include "start_record.h"
#include "support/registry_values.h"
#include "support/test_support.h"

using namespace setup_testing;
using start_record::StartsWith;
using testing_support::ReadFileText;
using testing_support::WaitFor;

namespace {

constexpr auto kWindowLimit = 20s;
constexpr auto kWorkerAtPointLimit = 120s;
// Ending a process is quick; what takes longer is a hang.
constexpr auto kEndLimit = 10s;
constexpr auto kRecorderEndLimit = 20s;
constexpr char kFolder[] = "C:\\ormvexstop\\";
const wchar_t kQuestion[] = L"正在执行安装任务，中断安装可能导致问题，确定中断吗？";

// The uninstall entry lands in the 64-bit view whatever the installer's bitness.
bool UninstallEntryThere() {
    return testing_support::RegistryKeyExists(Unscrambled(scrambled::kUninstallParentKey) + "ormvex",
                                              testing_support::kRegistryView64);
}

TEST(SetupInterrupt, OkEndsTheProcessAtOnceAndTheWorkerDoesNothingMore) {
    ASSERT_TRUE(testing_support::WriteFileBytes(start_record::kHoldFile, "hold"));
    SetupRun run("", testing_support::Fixture("payload_held_engine.zip"));
    HWND dialog = run.WaitSetupWindow(kWindowLimit);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NO_FATAL_FAILURE(StartNewInstallation(run, dialog, GbkToWide(kFolder)));
    // The worker is at the engine's set-up, the payload placed, and held there.
    ASSERT_TRUE(WaitFor([] { return StartsWith(" install ").size() == 1; }, kWorkerAtPointLimit))
        << ReadFileText(start_record::kRecordFile);
    // Started hidden: Wine shows no window for a console program whatever it is handed,
    // so the show command the set-up was started with is what would reach Windows.
    const auto setUp = StartsWith(" install ")[0];
    EXPECT_TRUE(setUp.flags & STARTF_USESHOWWINDOW) << setUp.flags;
    EXPECT_EQ(setUp.showCommand, SW_HIDE);
    ASSERT_EQ(ChildText(dialog, kStatusLine), L"正在安装...");

    PressButton(dialog, kCloseButton);
    MessageBoxSeen box = run.WaitMessageBox(10s);
    ASSERT_NE(box.window, nullptr);
    ASSERT_EQ(box.text, kQuestion);
    PressButton(box.window, IDOK);
    ASSERT_TRUE(run.WaitExit(kEndLimit)) << "the installer did not end after OK";
    // Ended through the interrupt: neither a crash code nor the result of a finished run.
    EXPECT_EQ(run.ExitCode(), static_cast<DWORD>(IDCANCEL));

    // The engine's set-up returns now; a worker that outlived the window would go on to
    // register the services with "/i" and write the uninstall entry.
    ::DeleteFileA(start_record::kHoldFile);
    ASSERT_TRUE(WaitFor([] { return !start_record::ProgramRunning(L"ormvex.exe"); }, kRecorderEndLimit));
    EXPECT_TRUE(StartsWith(" /i").empty()) << ReadFileText(start_record::kRecordFile);
    EXPECT_FALSE(UninstallEntryThere());
    // Only a finished run is recorded as an installation, and the log names no success.
    EXPECT_EQ(ReadRecord("apppath"), "");
    EXPECT_EQ(UpdateLog(kFolder).find(ToGbk(L"完成")), std::string::npos) << UpdateLog(kFolder);

    // The user runs the installer again on that folder: still a new installation.
    SetupRun again;
    dialog = again.WaitSetupWindow(kWindowLimit);
    ASSERT_NE(dialog, nullptr);
    ASSERT_NO_FATAL_FAILURE(StartNewInstallation(again, dialog, GbkToWide(kFolder)));
    EXPECT_TRUE(WaitFor([&] { return ChildText(dialog, kStatusLine) == L"正在安装..."; }, 10s))
        << ToGbk(ChildText(dialog, kStatusLine));
}

}  // namespace
