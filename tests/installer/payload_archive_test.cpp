/*
 * Tests the unpacking of zip archives and the worker pool that runs beside it.
 * SanitizeMemberName's cases show how a member name becomes a relative backslash path below the
 * base folder. UnpackArchive is run into a fresh ScratchFolder per test and judged by its
 * UnpackResult counters, its rejected list and the files it leaves. RunOnWorkers is checked for
 * running each worker once on its own thread, with the calling thread as worker 0, and for waiting
 * for all of them.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "foundation/text.h"
#include "installer/payload_archive.h"
#include "installer/worker_pool.h"
#include "support/test_support.h"

namespace {

using testing_support::FileExists;
using testing_support::FolderExists;
using testing_support::ReadFileText;
using testing_support::ScratchFolder;

using testing_support::Fixture;

// The cases show the rules: drive prefixes and leading separators are dropped, "." parts vanish,
// ".." removes the part before it or is dropped when none is left, and slashes become backslashes.
// Only a whole ".." part counts, so "a..b" stays. Trace of "a/../../b/x.txt": "a", then ".."
// removes it, then ".." finds nothing and is dropped, leaving "b\x.txt".
TEST(SanitizeMemberName, NothingLeavesTheBaseFolder) {
    struct Case {
        const char *name, *expected;
    } cases[] = {
        {"ormvex.exe", "ormvex.exe"},
        {"http/img/logo.png", "http\\img\\logo.png"},
        {"C:\\evil.txt", "evil.txt"},
        {"c:evil.txt", "evil.txt"},
        {"/abs/x.txt", "abs\\x.txt"},
        {"\\\\server\\share\\x", "server\\share\\x"},
        {"..\\..\\x.txt", "x.txt"},
        {"../x.txt", "x.txt"},
        {"a/../../b/x.txt", "b\\x.txt"},
        {"a/..\\b/./x.txt", "b\\x.txt"},
        {"a\\../b", "b"},
        {"a/b/..", ""},
        {"..", ""},
        {"dir/", "dir"},
        {"a..b/c", "a..b\\c"},
    };
    for (const Case& c : cases) EXPECT_EQ(SanitizeMemberName(c.name), c.expected) << c.name;
}

class UnpackArchives : public ::testing::TestWithParam<const char*> {};

// Both archives hold the same content, so the stored and the deflated paths must give identical
// bytes.
TEST_P(UnpackArchives, ArchivesOfInfoZip) {
    ScratchFolder dir;
    const UnpackResult result = UnpackArchive(Fixture(GetParam()), dir.Path());
    ASSERT_TRUE(result.opened);
    EXPECT_EQ(result.filesWritten, 3u);
    EXPECT_EQ(result.membersSkipped, 0u);
    EXPECT_EQ(ReadFileText(dir / "http\\index.html"), "<html>index</html>\n");
    std::string logo;
    // The logo is the bytes 0 to 255 repeated 300 times, 76800 bytes, so every byte value must
    // come through unchanged.
    for (int i = 0; i < 300; ++i)
        for (int b = 0; b < 256; ++b) logo += static_cast<char>(b);
    EXPECT_EQ(ReadFileText(dir / "http\\img\\logo.bin"), logo);
    EXPECT_EQ(ReadFileText(dir / "ReadMe.txt").size(), 8u * 500);
    EXPECT_TRUE(FolderExists(dir / "recycle"));  // an empty folder is kept
}
// The name generator cuts at the first dot, so "infozip_stored.zip" becomes the test name
// "infozip_stored", since a test name may not contain a dot.
INSTANTIATE_TEST_SUITE_P(StoredAndDeflated, UnpackArchives,
                         ::testing::Values("infozip_stored.zip", "infozip_deflated.zip"), [](const auto& info) {
                             const std::string archive = info.param;
                             return archive.substr(0, archive.find('.'));
                         });

TEST(UnpackArchive, HostileNamesLandBelowTheBaseFolder) {
    ScratchFolder outer;
    // The base lies three folders deep, so a name that climbed one or two levels would land in
    // "a\b" or "a", where the loop below looks.
    const std::string base = outer / "a\\b\\stage\\";
    ::CreateDirectoryA((outer / "a").c_str(), nullptr);
    ::CreateDirectoryA((outer / "a\\b").c_str(), nullptr);
    ::CreateDirectoryA(base.c_str(), nullptr);
    const UnpackResult result = UnpackArchive(Fixture("python_names.zip"), base);
    ASSERT_TRUE(result.opened);
    EXPECT_EQ(result.filesWritten, 7u);
    EXPECT_EQ(result.membersSkipped, 0u);
    EXPECT_EQ(ReadFileText(base + "evil1.txt"), "1");
    EXPECT_EQ(ReadFileText(base + "abs\\evil2.txt"), "2");
    EXPECT_EQ(ReadFileText(base + "evil3.txt"), "3");
    EXPECT_EQ(ReadFileText(base + "evil4.txt"), "4");
    EXPECT_EQ(ReadFileText(base + "evil5.txt"), "5");
    EXPECT_EQ(ReadFileText(base + "ok\\dir\\file.txt"), "inside");
    EXPECT_EQ(ReadFileText(base + ToGbk(L"配置.txt")), "utf8 name");
    for (const char* outside : {"evil3.txt", "evil4.txt", "evil5.txt"}) {
        EXPECT_FALSE(FileExists(outer / "a\\b\\" + outside));
        EXPECT_FALSE(FileExists(outer / "a\\" + outside));
    }
    // An absolute name must not reach the root of drive C.
    EXPECT_FALSE(FileExists("C:\\evil1.txt"));
}

// A file that is already there is never written through (it may be another spelling
// of a member's name, or a link to something else): the member is refused.
TEST(UnpackArchive, NeverWritesThroughAFileThatIsThere) {
    ScratchFolder dir;
    ::CreateDirectoryA((dir / "ok").c_str(), nullptr);
    ::CreateDirectoryA((dir / "ok\\dir").c_str(), nullptr);
    // The old content is longer than "inside", so it also shows that no shorter write replaced or
    // truncated it.
    testing_support::WriteFileBytes(dir / "ok\\dir\\file.txt", "old and longer content");
    const UnpackResult result = UnpackArchive(Fixture("python_names.zip"), dir.Path());
    ASSERT_TRUE(result.opened);
    EXPECT_EQ(ReadFileText(dir / "ok\\dir\\file.txt"), "old and longer content");
    bool refused = false;
    for (const RejectedMember& member : result.rejected)
        refused = refused || (member.name == "ok/dir/file.txt" && member.reason == ToGbk(L"名称重复"));
    EXPECT_TRUE(refused);
}

TEST(UnpackArchive, KeepsTheRecordedTime) {
    ScratchFolder dir;
    ASSERT_TRUE(UnpackArchive(Fixture("python_names.zip"), dir.Path()).opened);
    EXPECT_EQ(ReadFileText(dir / "ok\\dir\\file.txt"), "inside");
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ASSERT_TRUE(::GetFileAttributesExA((dir / "ok\\dir\\file.txt").c_str(), GetFileExInfoStandard, &data));
    // The recorded time is compared as local time and only to the minute.
    FILETIME local{};
    SYSTEMTIME time{};
    ::FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
    ::FileTimeToSystemTime(&local, &time);
    EXPECT_EQ(time.wYear, 2020);
    EXPECT_EQ(time.wMonth, 5);
    EXPECT_EQ(time.wDay, 17);
    EXPECT_EQ(time.wHour, 10);
    EXPECT_EQ(time.wMinute, 30);
}

TEST(UnpackArchive, DamagedOrMissingArchiveFails) {
    ScratchFolder dir;
    EXPECT_FALSE(UnpackArchive(Fixture("damaged.zip"), dir.Path()).opened);
    EXPECT_FALSE(UnpackArchive(Fixture("missing.zip"), dir.Path()).opened);
    // The third call shows that a base folder that does not exist is not created: the unpack
    // fails.
    EXPECT_FALSE(UnpackArchive(Fixture("infozip_stored.zip"), dir / "no-such-folder").opened);
}

// Each worker runs once on a thread of its own, the caller being the first, and all
// of them have ended when the call returns: the later workers take longer than the
// caller's, so a call that did not wait for them would return before they count.
TEST(RunOnWorkers, EachWorkerRunsOnceAndAllHaveEndedOnReturn) {
    // One worker, two, and the largest count the pool allows.
    for (std::size_t workers : {std::size_t{1}, std::size_t{2}, kMaxWorkers}) {
        SCOPED_TRACE(workers);
        std::unique_ptr<std::atomic<int>[]> runs(new std::atomic<int>[workers]);
        for (std::size_t i = 0; i < workers; ++i) runs[i] = 0;
        std::mutex guard;
        std::set<DWORD> threads;
        const DWORD caller = ::GetCurrentThreadId();
        DWORD firstWorkerThread = 0;
        const std::size_t ran = RunOnWorkers(workers, [&](std::size_t worker) {
            // Workers other than 0 sleep 200 ms, so they end after the caller's worker and are
            // counted only if the call waits for them.
            if (worker != 0) ::Sleep(200);
            std::lock_guard<std::mutex> lock(guard);
            threads.insert(::GetCurrentThreadId());
            if (worker == 0) firstWorkerThread = ::GetCurrentThreadId();
            ++runs[worker];
        });
        EXPECT_EQ(ran, workers);
        for (std::size_t i = 0; i < workers; ++i) EXPECT_EQ(runs[i].load(), 1) << "worker " << i;
        // Distinct thread ids equal the worker count, so no two workers shared a thread.
        EXPECT_EQ(threads.size(), workers);
        EXPECT_EQ(firstWorkerThread, caller);
    }
}

}  // namespace
