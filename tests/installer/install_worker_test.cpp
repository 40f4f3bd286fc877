#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "foundation/unique_handle.h"
#include "installer/install_run_lock.h"
#include "installer/install_thread.h"
#include "support/test_support.h"

namespace {

using testing_support::ScratchFolder;
using testing_support::WaitFor;
using namespace std::chrono_literals;

// The worker is busy from its start until its result is stored (a close click then
// asks and ends it instead of letting the process end under it), and once it lets go
// its result is there to be read. The run here ends at once, changing nothing:
// another run holds the machine's installer lock.
TEST(InstallWorker, BusyFromItsStartAndItsResultStoredWhenItLetsGo) {
    ScratchFolder dir;
    UniqueHandleKernel otherRun(::CreateMutexW(nullptr, TRUE, kInstallRunMutexName));
    ASSERT_TRUE(otherRun);
    for (int attempt = 0; attempt < 20; ++attempt) {
        SCOPED_TRACE(attempt);
        auto run = std::make_shared<CInstallRun>();
        run->inputs.pathField = L"C:\\ormvexworker";
        run->inputs.unattended = true;
        run->inputs.logFolder = dir.Path();
        ASSERT_TRUE(StartInstallThread(run));
        // Busy still, or already done: the worker may end before this line is reached.
        const InstallState settled = SettledState(*run);
        EXPECT_TRUE(settled == InstallState::Running || (!run->m_bBusy && settled == InstallState::Failed));
        InstallState whenLetGo = InstallState::NotStarted;
        ASSERT_TRUE(WaitFor(
            [&] {
                if (run->m_bBusy) return false;
                whenLetGo = run->m_nState;
                return true;
            },
            20s, 0ms));
        EXPECT_EQ(whenLetGo, InstallState::Failed);
        EXPECT_EQ(run->failureKind, RunFailure::AnotherRun);
    }
    EXPECT_FALSE(testing_support::FolderExists("C:\\ormvexworker"));
}

// Makes the worker's thread and returns only once it has ended, as the system may
// schedule it; whether it did is kept for the test to check.
bool workerEndedBeforeItsStartReturned = false;

HANDLE WINAPI CreateAndAwaitItsEnd(LPSECURITY_ATTRIBUTES security, SIZE_T stack, LPTHREAD_START_ROUTINE start,
                                   LPVOID argument, DWORD flags, LPDWORD id) {
    const HANDLE thread = ::CreateThread(security, stack, start, argument, flags, id);
    workerEndedBeforeItsStartReturned = thread && ::WaitForSingleObject(thread, 20000) == WAIT_OBJECT_0;
    return thread;
}

// A worker that has ended before StartInstallThread returns leaves the run done, with
// its result, not busy for ever (a flag set busy after the thread exists would be).
TEST(InstallWorker, AWorkerThatEndsBeforeItsStartReturnsIsFoundDone) {
    ScratchFolder dir;
    UniqueHandleKernel otherRun(::CreateMutexW(nullptr, TRUE, kInstallRunMutexName));
    ASSERT_TRUE(otherRun);
    installCreateThread = &CreateAndAwaitItsEnd;
    ScopeExit restore([] { installCreateThread = &::CreateThread; });
    auto run = std::make_shared<CInstallRun>();
    run->inputs.pathField = L"C:\\ormvexworker";
    run->inputs.unattended = true;
    run->inputs.logFolder = dir.Path();
    ASSERT_TRUE(StartInstallThread(run));
    ASSERT_TRUE(workerEndedBeforeItsStartReturned);
    EXPECT_FALSE(run->m_bBusy.load());
    EXPECT_EQ(SettledState(*run), InstallState::Failed);
    EXPECT_EQ(run->failureKind, RunFailure::AnotherRun);
}

}  // namespace
