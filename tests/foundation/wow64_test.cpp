// The file routines on 64-bit Windows, in both builds. The 32-bit build runs under
// WOW64, where a plain access to C:\windows\system32 lands in syswow64: the routines
// that look past the redirection must reach the real system32, the plain ones must
// not. The 64-bit build has no redirection, and the same table holds there with the
// plain routines landing in system32.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "foundation/files.h"
#include "foundation/process.h"
#include "foundation/wow64_fs_guard.h"
#include "support/test_support.h"

namespace {

using testing_support::ReadFileText;
using testing_support::ScratchFolder;
using testing_support::WriteFileBytes;

constexpr bool kBuild32 = sizeof(void*) == 4;

std::string System32() { return WindowsFolder() + "system32\\"; }
std::string SysWow64() { return WindowsFolder() + "syswow64\\"; }

// Whether a path exists in the real (64-bit) view of the disk, seen with the
// system's own switch, not through the guard under test.
bool ExistsInRealView(const std::string& path) {
    PVOID saved = nullptr;
    const bool off = kBuild32 && ::Wow64DisableWow64FsRedirection(&saved);
    const bool exists = ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (off) ::Wow64RevertWow64FsRedirection(saved);
    return exists;
}

// Where a plain access of this build to system32 lands.
std::string PlainSystem32Landing() { return kBuild32 ? SysWow64() : System32(); }

// Names under system32 unique to this test process, removed at the end either way.
class SystemFolderNames {
public:
    std::string operator()(const std::string& name) {
        const std::string full = "ormvex-wow64-" + std::to_string(::GetCurrentProcessId()) + "-" + name;
        names_.push_back(full);
        return full;
    }
    ~SystemFolderNames() {
        for (const std::string& name : names_) {
            COrmFile().DeleteTree(System32() + name);
            COrmFile().DeleteTree(SysWow64() + name);
        }
    }

private:
    std::vector<std::string> names_;
};

TEST(Wow64, TheBuildsProcessKind) {
    // The test prefixes are 64-bit Windows: the 32-bit build runs under WOW64.
    EXPECT_EQ(IsWow64(), kBuild32 ? 1 : 0);
    EXPECT_EQ(IsWow64Process(), kBuild32);
}

TEST(Wow64FsGuard, LoadsDisablesRevertsAndUnloads) {
    if (!kBuild32) GTEST_SKIP() << "a 64-bit process has no redirection to switch";
    SystemFolderNames names;
    const std::string name = names("guard.txt");
    Wow64FsGuard guard;
    ASSERT_TRUE(guard.Load());
    ASSERT_TRUE(guard.Disable());
    EXPECT_TRUE(guard.Disabled());
    ASSERT_TRUE(WriteFileBytes(System32() + name, "real"));
    ASSERT_TRUE(guard.Revert());
    EXPECT_FALSE(guard.Disabled());
    EXPECT_TRUE(ExistsInRealView(System32() + name));
    EXPECT_FALSE(PathIs(System32() + name, false)) << "the redirection is back on: system32 means syswow64";
    EXPECT_FALSE(PathIs(SysWow64() + name, false));

    // Off again, then unloaded while off: the unload turns it back on.
    ASSERT_TRUE(guard.Disable());
    EXPECT_TRUE(PathIs(System32() + name, false));
    guard.Unload();
    EXPECT_FALSE(guard.Disabled());
    EXPECT_FALSE(PathIs(System32() + name, false));
}

TEST(Wow64FsGuard, TheScopedSwitchEndsWithItsScope) {
    SystemFolderNames names;
    const std::string name = names("scoped.txt");
    {
        RedirectionOff off;
        ASSERT_TRUE(WriteFileBytes(System32() + name, "real"));
        EXPECT_TRUE(PathIs(System32() + name, false));
    }
    EXPECT_TRUE(ExistsInRealView(System32() + name));
    EXPECT_EQ(PathIs(System32() + name, false), !kBuild32);
}

// One routine's effect on a name under system32: what it does, and whether it looks
// past the redirection (true) or lands where a plain access lands (false).
struct RoutineCase {
    const char* routine;
    bool pastRedirection;
    // Prepares what the routine needs in `scratch`, runs it on system32\<name>, and
    // returns its result.
    std::function<bool(const ScratchFolder& scratch, const std::string& target)> run;
    // True: the routine makes the target; false: it removes one placed there first.
    bool makes = true;
};

void PlaceInRealView(const std::string& path) {
    RedirectionOff off;
    ASSERT_TRUE(WriteFileBytes(path, "placed"));
}

TEST(Wow64, EachFileRoutineReachesTheViewItsCallersNeed) {
    const RoutineCase cases[] = {
        {"WriteBufferToFile", true,
         [](const ScratchFolder&, const std::string& target) {
             std::string error;
             return WriteBufferToFile("bytes", error, target, 5) == 1;
         }},
        {"CopyFileBytes", true,
         [](const ScratchFolder& scratch, const std::string& target) {
             WriteFileBytes(scratch / "source.bin", "bytes");
             return COrmFile().CopyFileBytes(scratch / "source.bin", target) == 1;
         }},
        {"CopyTree", true,
         [](const ScratchFolder& scratch, const std::string& target) {
             ::CreateDirectoryA((scratch / "tree").c_str(), nullptr);
             WriteFileBytes(scratch / "tree\\inner.txt", "inner");
             return COrmFile().CopyTree(scratch / "tree", target) == 1;
         }},
        {"ReplaceFile", true,
         [](const ScratchFolder& scratch, const std::string& target) {
             WriteFileBytes(scratch / "new.exe", "new");
             return COrmFile().ReplaceFile(scratch / "new.exe", target) == 1;
         }},
        {"CreateFolderPath", true,
         [](const ScratchFolder&, const std::string& target) { return CreateFolderPath(target + "\\inner"); }},
        {"RenamePath", true,
         [](const ScratchFolder&, const std::string& target) {
             PlaceInRealView(target + ".old");
             const bool renamed = COrmFile().RenamePath(target + ".old", target) == 1;
             COrmFile().DeleteTree(target + ".old");
             return renamed;
         }},
        {"WriteTextFile (plain)", false,
         [](const ScratchFolder&, const std::string& target) { return WriteTextFile(target, false, false, "x") == 1; }},
        {"DeleteFileForce", true,
         [](const ScratchFolder&, const std::string& target) {
             PlaceInRealView(target);
             return DeleteFileForce(target) == 1;
         },
         false},
        {"DeleteTree", true,
         [](const ScratchFolder&, const std::string& target) {
             PlaceInRealView(target);
             return COrmFile().DeleteTree(target) == 1;
         },
         false},
    };
    for (const RoutineCase& c : cases) {
        SCOPED_TRACE(c.routine);
        SystemFolderNames names;
        ScratchFolder scratch;
        const std::string name = names(std::string(c.routine).substr(0, 12));
        const std::string target = System32() + name;
        ASSERT_TRUE(c.run(scratch, target));
        const bool inReal = ExistsInRealView(target);
        const bool inPlainLanding = ExistsInRealView(PlainSystem32Landing() + name);
        if (!c.makes) {
            EXPECT_FALSE(inReal) << "the real system32 file is still there";
        } else if (c.pastRedirection) {
            EXPECT_TRUE(inReal) << "not in the real system32";
            if (kBuild32) {
                EXPECT_FALSE(ExistsInRealView(SysWow64() + name)) << "redirected to syswow64";
            }
        } else {
            EXPECT_TRUE(inPlainLanding) << "a plain write lands in " << PlainSystem32Landing();
            if (kBuild32) {
                EXPECT_FALSE(inReal) << "a plain write of the 32-bit build reached the real system32";
            }
        }
    }
}

TEST(Wow64, ExistenceTestsLookPastTheRedirection) {
    SystemFolderNames names;
    const std::string file = names("exists.txt");
    const std::string folder = names("exists-folder");
    PlaceInRealView(System32() + file);
    {
        RedirectionOff off;
        ASSERT_TRUE(::CreateDirectoryA((System32() + folder).c_str(), nullptr));
    }
    EXPECT_TRUE(FileExistsReal(System32() + file));
    EXPECT_TRUE(PathExistsReal(System32() + file, false));
    EXPECT_TRUE(PathExistsReal(System32() + folder, true));
    EXPECT_FALSE(FileExistsReal(System32() + folder));
    // The plain test sees only what the 32-bit view shows.
    EXPECT_EQ(PathIs(System32() + file, false), !kBuild32);
    // And a file only in syswow64 is no file of the real system32.
    const std::string only32 = names("only32.txt");
    if (kBuild32) {
        ASSERT_TRUE(WriteFileBytes(System32() + only32, "32-bit view"));  // lands in syswow64
        EXPECT_TRUE(PathIs(SysWow64() + only32, false));
        EXPECT_FALSE(FileExistsReal(System32() + only32));
    }
}

}  // namespace
