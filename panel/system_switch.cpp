#include "panel/system_switch.h"

#include <string>

#include "foundation/text.h"
#include "panel/dialog_add_user.h"
#include "panel/dialog_msg.h"
#include "channel/engine_channel.h"
#include "panel/panel_message.h"
#include "panel/panel_values.h"

void TurnSystemOn(CEngineChannel& channel) {
    std::string answer;
    bool done = channel.SendEngineCommand("setinfo", "<seton>1</seton>", answer);
    // The whole answer, so that an engine that is not running says so.
    if (done)
        ShowPanelMessage(CDialogMsg::kInformation, false, L"成功", L"系统开启成功");
    else
        ShowPanelMessage(CDialogMsg::kError, false, L"错误", GbkToWide(answer));
}

void TurnSystemOffTemporarily(CEngineChannel& channel) {
    // The user confirms first; anything but OK ends the action.
    if (ShowPanelMessage(CDialogMsg::kQuestion, true, L"Orm", L"您将临时关闭软件，接下来将进行身份验证，继续吗？") !=
        IDOK)
        return;
    // The code; the dialog lets no code shorter than two characters through.
    CDialogAddUser verification;
    if (verification.DoModal() != IDOK) return;
    std::string answer;
    bool done = channel.SendEngineCommand(
        "setinfo", "<setoff>1</setoff><istemp>1</istemp><softpass>" + AuthCode + "</softpass>", answer);
    // The engine's message, as a success or an error.
    std::wstring text = GbkToWide(TextBetween(answer, "<data>", "</data>"));
    if (done)
        ShowPanelMessage(CDialogMsg::kInformation, false, L"操作完成", text);
    else
        ShowPanelMessage(CDialogMsg::kError, false, L"错误", text);
}
