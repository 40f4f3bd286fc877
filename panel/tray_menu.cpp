/*
 * Builds the tray menu afresh on each call and returns the picked command instead of posting it,
 * so the menu object and its icons live only for the call. The on and off items take their texts
 * from the engine state.
 */
#include "panel/tray_menu.h"

#include <memory>

#include "controls/xp_menu.h"
#include "framework/gdi.h"
#include "resources/panel/resource.h"

namespace {
constexpr COLORREF kSelectionColour = RGB(82, 196, 26);
constexpr int kMenuIconSize = 16;

// State 0 reads as on and 1 as off. State 2, or any value outside 0 to 2 such as -1, gets the
// faulty text, which keeps the index inside the array.
const wchar_t* TurnOnText(int state) {
    static const wchar_t* const texts[] = {L"开启系统（已开启）", L"开启系统", L"开启系统（有异常）"};
    return texts[state >= 0 && state <= 2 ? state : 2];
}

const wchar_t* TurnOffText(int state) {
    static const wchar_t* const texts[] = {L"关闭系统", L"关闭系统（已关闭）", L"关闭系统（有异常）"};
    return texts[state >= 0 && state <= 2 ? state : 2];
}

std::unique_ptr<CXPMenuItem> Item(UINT id, const wchar_t* text, UINT iconId) {
    return std::make_unique<CMenuXPText>(id, text, LoadIconResource(iconId, kMenuIconSize, kMenuIconSize));
}
}  // namespace

UINT ChooseFromTrayMenu(HWND owner, int systemState) {
    CXPMenu menu;
    if (!menu.CreatePopupMenu()) return 0;
    menu.SetSelectedBarColor(kSelectionColour);
    menu.AppendItem(Item(ID_MENU_OPEN_SITE, L"打开面板", IDI_MENU_OPEN));
    menu.AppendItem(Item(ID_MENU_ACCESS, L"访问设置", IDI_MENU_SETTINGS));
    menu.AppendItem(std::make_unique<CMenuXPSeparator>());
    menu.AppendItem(Item(ID_MENU_SHOW_INFO, L"查看信息", IDI_MENU_INFO));
    menu.AppendItem(Item(ID_MENU_TURN_ON, TurnOnText(systemState), IDI_MENU_TURN_ON));
    menu.AppendItem(Item(ID_MENU_TURN_OFF, TurnOffText(systemState), IDI_MENU_TURN_OFF));
    menu.AppendItem(Item(ID_MENU_ADD_ADMIN, L"添加管理员", IDI_MENU_ADD_ADMIN));
    menu.AppendItem(Item(ID_MENU_CHANGE_PORT, L"更改端口", IDI_MENU_PORT));
    menu.AppendItem(Item(ID_MENU_REPAIR, L"修复软件", IDI_MENU_REPAIR));
    menu.AppendItem(std::make_unique<CMenuXPSeparator>());
    menu.AppendItem(Item(ID_MENU_QUIT, L"退出托盘(&Q)", IDI_MENU_QUIT));

    POINT cursor{};
    ::GetCursorPos(&cursor);
    ::SetForegroundWindow(owner);
    // TPM_RETURNCMD makes the call return the id rather than send WM_COMMAND to the owner.
    UINT chosen = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_BOTTOMALIGN, cursor.x, cursor.y, owner);
    // Lets the menu close properly when the user clicks elsewhere next time.
    ::PostMessageW(owner, WM_NULL, 0, 0);
    return chosen;
}
