// The desktop folder as the shell names it: doubled backslashes collapsed, and the
// "\\" of a desktop redirected to a network share kept. The shell reads the folder
// from the user's shell-folder values, which the test sets as a redirection would,
// and names it only when it exists.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/hardware.h"
#include "foundation/unique_handle.h"

namespace {

const char kUserShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
const char kShellFolders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Redirects the current user's desktop to the given folder.
bool RedirectDesktop(const std::string& folder) {
    for (const char* key : {kUserShellFolders, kShellFolders}) {
        UniqueHKey opened;
        if (::RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, opened.put(), nullptr) !=
            ERROR_SUCCESS)
            return false;
        const DWORD type = key == kUserShellFolders ? REG_EXPAND_SZ : REG_SZ;
        if (::RegSetValueExA(opened.get(), "Desktop", 0, type, reinterpret_cast<const BYTE*>(folder.c_str()),
                             static_cast<DWORD>(folder.size() + 1)) != ERROR_SUCCESS)
            return false;
    }
    return true;
}

// Wine reaches a share \\server\share through the folder dosdevices/unc/server/share of
// its prefix, and the test reaches the scene's prefix through Wine's \\?\unix paths.
bool MakeShareFolder(const std::vector<std::wstring>& pieces) {
    const char* scene = std::getenv("ORMVEX_SCENE_PREFIX");
    if (!scene) return false;
    std::wstring path = L"\\\\?\\unix" + std::wstring(scene, scene + std::strlen(scene)) + L"/dosdevices/unc";
    ::CreateDirectoryW(path.c_str(), nullptr);
    for (const std::wstring& piece : pieces) {
        path += L"/" + piece;
        ::CreateDirectoryW(path.c_str(), nullptr);
    }
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string DesktopTheShellNames() {
    char path[MAX_PATH] = {};
    return ::SHGetSpecialFolderPathA(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE) ? path : "";
}

}  // namespace

TEST(DesktopFolder, UncPrefixIsKeptAndTheDoubledBackslashBehindItCollapses) {
    struct Case {
        const char* redirected;
        const char* expected;
    };
    const Case cases[] = {
        {"\\\\fileserver\\profiles\\Desktop", "\\\\fileserver\\profiles\\Desktop\\"},
        {"\\\\fileserver\\profiles\\Desktop\\", "\\\\fileserver\\profiles\\Desktop\\"},
        {"C:\\users\\Desktop", "C:\\users\\Desktop\\"},
        {"C:\\users\\Desktop\\", "C:\\users\\Desktop\\"},
    };
    ASSERT_TRUE(MakeShareFolder({L"fileserver", L"profiles", L"Desktop"})) << "the share's folder in the prefix";
    ASSERT_TRUE(::CreateDirectoryA("C:\\users\\Desktop", nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.redirected);
        ASSERT_TRUE(RedirectDesktop(c.redirected));
        ASSERT_EQ(DesktopTheShellNames(), c.redirected) << "the shell names the redirected desktop";
        EXPECT_EQ(CHardware().GetDesktopFolder(), c.expected);
    }
}
