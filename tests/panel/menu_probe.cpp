// Loaded into a running panel by the tests: writes the texts of the tray menu that
// is open at this moment into C:\menu_texts.txt (UTF-8, one "id<TAB>text" line per
// entry), the dots per inch the panel's screen has into C:\panel_dpi.txt and the
// fonts of its windows' controls into C:\panel_fonts.txt, then unloads itself. The
// entries are owner-drawn, so their texts live only in the panel's item objects,
// which no other process can ask for; the resolution is the one this process read at
// its start; a font handle means something only in the process that made it.
// The fonts file: "screen<TAB>width<TAB>dots per inch", then one
// "window<TAB>control id<TAB>face<TAB>height<TAB>weight" line per child of every
// visible window; a child without a font of its own has the face "-".
#include <windows.h>

#include <string>

#include "controls/xp_menu.h"
#include "foundation/unique_handle.h"

namespace {

const UINT kGetMenuHandle = 0x01E1;  // MN_GETHMENU
HMODULE self = nullptr;

std::string Utf8(const std::wstring& wide) {
    int size = ::WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                     nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()), bytes.data(), size, nullptr,
                          nullptr);
    return bytes;
}

BOOL CALLBACK FindMenuWindow(HWND window, LPARAM data) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    if (owner != ::GetCurrentProcessId() || std::wstring(name) != L"#32768" || !::IsWindowVisible(window)) return TRUE;
    *reinterpret_cast<HWND*>(data) = window;
    return FALSE;
}

std::string fontLines;

BOOL CALLBACK AddChildFont(HWND child, LPARAM window) {
    std::string line = std::to_string(window) + "\t" + std::to_string(::GetDlgCtrlID(child)) + "\t";
    auto font = reinterpret_cast<HFONT>(::SendMessageW(child, WM_GETFONT, 0, 0));
    LOGFONTW described{};
    if (font && ::GetObjectW(font, sizeof described, &described) == sizeof described)
        line += Utf8(described.lfFaceName) + "\t" + std::to_string(described.lfHeight) + "\t" +
                std::to_string(described.lfWeight);
    else
        line += "-\t0\t0";
    fontLines += line + "\n";
    return TRUE;
}

BOOL CALLBACK AddWindowFonts(HWND window, LPARAM) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner == ::GetCurrentProcessId() && ::IsWindowVisible(window))
        ::EnumChildWindows(window, AddChildFont, reinterpret_cast<LPARAM>(window));
    return TRUE;
}

// Written under a temporary name and renamed: the file is complete when it appears.
void WriteWhole(const char* path, const std::string& bytes) {
    const std::string part = std::string(path) + ".part";
    {
        UniqueFile file(
            ::CreateFileA(part.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return;
        DWORD written = 0;
        ::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }
    ::MoveFileExA(part.c_str(), path, MOVEFILE_REPLACE_EXISTING);
}

DWORD WINAPI Probe(LPVOID) {
    // Released before the thread ends the way no destructor sees.
    const int dpi = [] {
        UniqueScreenDC screen(::GetDC(nullptr));
        return ::GetDeviceCaps(screen.get(), LOGPIXELSY);
    }();
    WriteWhole("C:\\panel_dpi.txt", std::to_string(dpi));
    fontLines = "screen\t" + std::to_string(::GetSystemMetrics(SM_CXSCREEN)) + "\t" + std::to_string(dpi) + "\n";
    ::EnumWindows(AddWindowFonts, 0);
    WriteWhole("C:\\panel_fonts.txt", fontLines);

    HWND menuWindow = nullptr;
    ::EnumWindows(FindMenuWindow, reinterpret_cast<LPARAM>(&menuWindow));
    std::string lines;
    HMENU menu = menuWindow ? reinterpret_cast<HMENU>(::SendMessageW(menuWindow, kGetMenuHandle, 0, 0)) : nullptr;
    int count = menu ? ::GetMenuItemCount(menu) : 0;
    for (int i = 0; i < count; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_DATA | MIIM_ID | MIIM_FTYPE;
        if (!::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) continue;
        auto* item = reinterpret_cast<const CXPMenuItem*>(info.dwItemData);
        if (!item || item->m_marker != CXPMenuItem::kMarker) continue;
        lines += std::to_string(info.wID) + "\t" + (item->m_separator ? std::string("-") : Utf8(item->m_text)) + "\n";
    }
    WriteWhole("C:\\menu_texts.txt", lines);
    ::FreeLibraryAndExitThread(self, 0);
    return 0;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        self = instance;
        UniqueHandleKernel thread(::CreateThread(nullptr, 0, Probe, nullptr, 0, nullptr));
    }
    return TRUE;
}
