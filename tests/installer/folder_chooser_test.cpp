// The folder chooser calls the shell's folder dialog from a thread with an
// apartment-threaded COM, which the new dialog style requires, and leaves the thread's
// COM as it found it. Seen at the shell-call seam: Wine's dialog initialises COM by
// itself, so the real dialog cannot show what the caller did.
#include <gtest/gtest.h>
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <string>
#include <thread>

#include "installer/browse_folder.h"

namespace {

enum class Apartment { Unknown, None, SingleThreaded, MultiThreaded };

// The thread's COM mode, found by asking for the single-threaded one and undoing it.
Apartment CurrentApartment() {
    const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (hr == RPC_E_CHANGED_MODE) return Apartment::MultiThreaded;
    if (FAILED(hr)) return Apartment::Unknown;
    ::CoUninitialize();
    return hr == S_OK ? Apartment::None : Apartment::SingleThreaded;
}

struct AtShellCall {
    bool called = false;
    Apartment apartment = Apartment::Unknown;
    UINT flags = 0;
};

thread_local AtShellCall* atShellCall = nullptr;

// Stands in for the shell's dialog: notes the calling thread's COM mode and the flags,
// and answers as a cancelled dialog does.
LPITEMIDLIST WINAPI RecordingShellBrowse(LPBROWSEINFOA info) {
    atShellCall->called = true;
    atShellCall->apartment = CurrentApartment();
    atShellCall->flags = info->ulFlags;
    return nullptr;
}

struct ChooserCase {
    const char* name;
    bool initialiseBefore;
    DWORD modeBefore;
    Apartment atCall;
    UINT flags;
    Apartment after;
};

void PrintTo(const ChooserCase& c, std::ostream* os) { *os << c.name; }

class FolderChooserAtTheShellCallSeam : public ::testing::TestWithParam<ChooserCase> {};

TEST_P(FolderChooserAtTheShellCallSeam, CallsTheDialogInAnApartmentThreadedCom) {
    const ChooserCase& c = GetParam();
    CBrowseFolder::shellBrowse = &RecordingShellBrowse;
    AtShellCall seen;
    int result = -2;
    Apartment after = Apartment::Unknown;
    std::thread chooser([&] {
        const HRESULT before = c.initialiseBefore ? ::CoInitializeEx(nullptr, c.modeBefore) : E_FAIL;
        atShellCall = &seen;
        CBrowseFolder folder;
        result = folder.Browse("C:\\windows\\", nullptr);
        after = CurrentApartment();
        if (SUCCEEDED(before)) ::CoUninitialize();
    });
    chooser.join();
    CBrowseFolder::shellBrowse = &::SHBrowseForFolderA;
    ASSERT_TRUE(seen.called);
    EXPECT_EQ(seen.apartment, c.atCall);
    EXPECT_EQ(seen.flags, c.flags);
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(result, 0);
}

constexpr UINT kNewStyleWithEditBox = 0x50;
constexpr UINT kOldStyleWithEditBox = BIF_EDITBOX;

INSTANTIATE_TEST_SUITE_P(
    Threads, FolderChooserAtTheShellCallSeam,
    ::testing::Values(
        // The setup window's thread has never initialised COM.
        ChooserCase{"WithoutCom", false, 0, Apartment::SingleThreaded, kNewStyleWithEditBox, Apartment::None},
        ChooserCase{"ApartmentThreaded", true, COINIT_APARTMENTTHREADED, Apartment::SingleThreaded,
                    kNewStyleWithEditBox, Apartment::SingleThreaded},
        // The new style would fail there: the older one works.
        ChooserCase{"MultiThreaded", true, COINIT_MULTITHREADED, Apartment::MultiThreaded, kOldStyleWithEditBox,
                    Apartment::MultiThreaded}),
    [](const ::testing::TestParamInfo<ChooserCase>& info) { return std::string(info.param.name); });

}  // namespace
