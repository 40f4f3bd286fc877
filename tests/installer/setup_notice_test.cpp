// A running engine hears "<cmd>setinfo</cmd><update>1</update>" before the installer's
// worker starts. The engine stand-in is set never to answer, so the installer waits out
// its 40 polls of 100 ms before it goes on: for those seconds the notice must stand in
// the stand-in's record of requests while nothing of the worker can be seen yet.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "channel/standin_engine.h"
#include "foundation/text.h"
#include "setup_driver.h"
#include "support/test_support.h"

using namespace setup_testing;
using testing_support::FileExists;
using testing_support::ReadFileText;
using testing_support::WaitFor;

namespace {

constexpr auto kRunLimit = 120s;
constexpr auto kNoticeLimit = 60s;
// The notice and the worker's start lie the installer's answer wait (4 s) apart;
// looked at this often, the test sees the gap.
constexpr auto kOrderPoll = 5ms;
constexpr char kNotice[] = "<cmd>setinfo</cmd><update>1</update>";

// The setup window itself (its tooltips are topmost from the start).
bool SetupWindowTopmost(DWORD processId) {
    struct Search {
        DWORD id;
        bool found;
    } search{processId, false};
    ::EnumWindows(
        [](HWND window, LPARAM data) WINAPI -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            wchar_t name[16] = {};
            ::GetClassNameW(window, name, 16);
            if (owner == s->id && std::wstring(name) == L"#32770" && ::GetDlgItem(window, kPathField) &&
                (::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST))
                s->found = true;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The first traces of a started worker: the setup window turns topmost right after it
// started the worker, and the worker's first step on an existing folder makes the
// staging folder below temp\.
std::string WorkerTrace(DWORD processId, const std::string& folder) {
    WIN32_FIND_DATAA found{};
    UniqueFind staging(::FindFirstFileA((folder + "temp\\new_*").c_str(), &found));
    if (staging) return std::string("staging folder ") + found.cFileName;
    return SetupWindowTopmost(processId) ? "setup window topmost" : "";
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(UpdateNotice, ReachesTheEngineBeforeTheWorkerStarts) {
    testing_support::StandinEngine engine;
    ASSERT_TRUE(engine.WriteSettings("[test]\r\nanswer=never\r\n"));
    ASSERT_TRUE(engine.Start());
    const std::string folder = engine.Folder();
    ASSERT_TRUE(WaitFor([&] { return FileExists(folder + "config\\cache.ini"); }, 10s));
    const std::string requests = folder + "config\\standin_requests.txt";
    ::DeleteFileA(requests.c_str());
    WriteRecord(folder);

    SetupRun run("update");
    enum class Order { Unseen, NoticeFirst, WorkerFirst } order = Order::Unseen;
    std::string trace;
    ASSERT_TRUE(WaitFor(
        [&] {
            // The record is read first: a notice found there arrived before the look at
            // the worker that follows.
            const bool heard = ReadFileText(requests).find(kNotice) != std::string::npos;
            trace = WorkerTrace(run.Id(), folder);
            const bool workerSeen = !trace.empty();
            if (heard) order = workerSeen ? Order::WorkerFirst : Order::NoticeFirst;
            else if (workerSeen) order = Order::WorkerFirst;
            return order != Order::Unseen;
        },
        kNoticeLimit, kOrderPoll))
        << "neither the notice nor the worker within the limit";
    EXPECT_EQ(order, Order::NoticeFirst) << "the worker had started (" << trace
                                         << ") when the engine heard the notice, or it never did: "
                                         << ReadFileText(requests);

    // The upgrade itself goes on once the wait for the answer is over.
    ASSERT_TRUE(run.WaitExit(kRunLimit)) << UpdateLog(folder);
    EXPECT_NE(UpdateLog(folder).find(ToGbk(L"升级完成！")), std::string::npos) << UpdateLog(folder);
    const std::string heard = ReadFileText(requests);
    EXPECT_EQ(heard.rfind(std::string(kNotice) + "\r\n", 0), 0u) << heard;
    EXPECT_EQ(Count(heard, kNotice), 1u) << heard;
}

}  // namespace
