#include "panel/ormvex_panel_app.h"

#include <windows.h>
#include <commctrl.h>

#include "foundation/files.h"
#include "foundation/product.h"
#include "framework/gdi.h"
#include "panel/ormvex_panel_dlg.h"
#include "panel/panel_values.h"

namespace {
constexpr DWORD kCommonControlClasses = 0xFF;  // ICC_WIN95_CLASSES
constexpr wchar_t kFontFace[] = L"微软雅黑";

COrmVexPanelApp theApp;
}  // namespace

BOOL COrmVexPanelApp::InitInstance() {
    INITCOMMONCONTROLSEX controls{sizeof controls, kCommonControlClasses};
    ::InitCommonControlsEx(&controls);
    // The quit dialog's choice starts cleared.
    DontShowTrayAgain = false;
    // The panel only works beside the engine.
    if (!FileExistsReal(ProgramFolder() + kEngineProgramFile)) {
        ::MessageBoxW(nullptr, (L"请将文件放到 " + ProductNameWide() + L" 目录！").c_str(), L"Orm", MB_ICONERROR);
        return FALSE;
    }
    int width = ::GetSystemMetrics(SM_CXSCREEN);
    BodyFont = CreatePointFont(BodyFontTenths(width), kFontFace);
    TitleFont = CreatePointFont(TitleFontTenths(width), kFontFace);
    // The main window, modally; the process ends when it closes.
    {
        COrmVexPanelDlg window;
        window.DoModal();
    }
    return FALSE;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return RunApplication(instance); }
