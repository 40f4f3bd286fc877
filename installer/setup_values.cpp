/*
 * Creates the installer's three shared fonts in one face, sized from the screen width, and builds
 * the window title and the maker's page addresses that the links open in the default browser.
 */
#include "installer/setup_values.h"

#include <windows.h>
#include <shellapi.h>

#include "foundation/product.h"
#include "framework/gdi.h"

UniqueFont TitleFont;
UniqueFont VersionFont;
UniqueFont BodyFont;

namespace {
constexpr wchar_t kFontFace[] = L"微软雅黑";
}  // namespace

void CreateSetupFonts(int screenWidth) {
    TitleFont = CreatePointFont(TitleFontTenths(screenWidth), kFontFace);
    VersionFont = CreatePointFont(VersionFontTenths(screenWidth), kFontFace);
    BodyFont = CreatePointFont(BodyFontTenths(screenWidth), kFontFace);
}

std::wstring SetupWindowTitle() {
    // The narrow version literal is widened character by character, and sizeof minus one drops its
    // terminating null.
    return ProductNameWide() + L" - V" + std::wstring(kProductVersion, kProductVersion + sizeof kProductVersion - 1);
}

std::string MakerPageAddress(const char* path) { return std::string("https://") + ORMVEX_MAKER_SITE + path; }

void OpenMakerPage(const char* path) {
    ::ShellExecuteA(nullptr, "open", MakerPageAddress(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
