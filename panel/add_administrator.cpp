#include "panel/add_administrator.h"

#include "panel/dialog_add_user.h"
#include "panel/dialog_msg.h"
#include "panel/panel_message.h"
#include "channel/engine_channel.h"
#include "foundation/text.h"
#include "panel/panel_values.h"

void AddAdministrator(CEngineChannel& channel) {
    // The code; anything but OK stops here.
    CDialogAddUser dialog;
    if (dialog.DoModal() != IDOK) return;
    // The dialog lets no shorter code through; nothing goes out if one did.
    if (AuthCode.size() < CDialogAddUser::kShortestCode) return;
    // The engine checks the code and creates the account.
    std::string answer;
    bool done = channel.SendEngineCommand("adduser", "<softpass>" + AuthCode + "</softpass>", answer);
    std::wstring text = GbkToWide(TextBetween(answer, "<data>", "</data>"));
    // Its reply, as a success or an error.
    if (done)
        ShowPanelMessage(CDialogMsg::kSuccess, false, L"添加成功", text);
    else
        ShowPanelMessage(CDialogMsg::kError, false, L"错误", text);
}
