#include "panel/uninstall.h"

#include <windows.h>

#include "channel/engine_endpoint.h"
#include "channel/engine_query.h"
#include "foundation/aes.h"
#include "foundation/files.h"
#include "foundation/product.h"
#include "foundation/text.h"
#include "panel/dialog_add_user.h"
#include "panel/dialog_msg.h"
#include "panel/panel_message.h"
#include "channel/engine_channel.h"
#include "panel/panel_values.h"
#include "panel/remove_installation.h"

namespace {

// The engine needs a moment to let go of its files after the update notice.
constexpr DWORD kAfterUpdateNoticeMs = 1000;

[[noreturn]] void EndUninstall() { ::ExitProcess(0); }

int Ask(int kind, bool showCancel, const std::wstring& title, const std::wstring& text) {
    return static_cast<int>(ShowPanelMessage(kind, showCancel, title, text));
}

[[noreturn]] void RefuseWith(const std::wstring& text) {
    Ask(CDialogMsg::kError, false, L"Orm", text);
    EndUninstall();
}

// The engine's own uninstall answer decides whether a code is asked for.
// Returns only when the removal may go on.
void CheckUninstallAnswer(CEngineChannel& channel, const std::string& folder) {
    const std::string content = RunEngineQuery("getuninstallinfo", folder);
    const std::string opened =
        CAesText(channel.ChannelKeyText()).OpenText(TextBetween(content, "<orm>", "</orm>"));
    const std::string id = TextBetween(opened, "<id>", "</id>");
    const std::string code = TextBetween(opened, "<pass>", "</pass>");
    const std::string confirm = TextBetween(opened, "<confirm>", "</confirm>");
    if (opened.find("</confirm>") == std::string::npos) RefuseWith(L"接收数据错误，请手动卸载！");
    if (id.empty()) return;
    if (confirm != "1") EndUninstall();
    CDialogAddUser verification;
    if (verification.DoModal() != IDOK) EndUninstall();
    if (AuthCode != code) RefuseWith(L"软件授权密码不匹配，验证失败！");
}

}  // namespace

void RunUninstall(CEngineChannel& channel, const std::function<void()>& leaveTray) {
    const std::string folder = ModuleFolder();
    const std::wstring wideFolder = GbkToWide(folder);
    // A folder without the product's name is not ours to empty.
    if (LowerCopy(folder).find(kProductTag) == std::string::npos &&
        Ask(CDialogMsg::kQuestion, true, L"软件卸载", ProductNameWide() + L"安装路径错误，请手动卸载！") != IDOK)
        EndUninstall();
    if (Ask(CDialogMsg::kQuestion, true, L"软件卸载",
            L"确定要卸载" + ProductNameWide() + L"吗？\n卸载软件将删除安装目录[" + wideFolder +
                L"]下的所有文件！\n卸载后服务器可能会面临安全威胁，请谨慎操作！") != IDOK)
        EndUninstall();
    // Without the engine program nobody can tell whether a code is needed.
    if (!PathIs(folder + kEngineProgramFile, false)) RefuseWith(L"主进程不存在，请手动卸载！");
    // Whether the authorization code is needed, and checking it.
    std::string answer;
    channel.SendEngineCommand("getauth", "", answer);
    if (TextBetween(answer, "<status>", "</status>") != "0") CheckUninstallAnswer(channel, folder);
    // Every refusal above has ended the process without touching anything.
    // Keep the configuration and the logs?
    const bool removeLogsAndConfig =
        Ask(CDialogMsg::kQuestion, true, L"文件删除确认", L"需要删除 “日志和配置文件” 吗？") == IDOK;
    // A running engine is told to let go of its files.
    if (IsEngineReachable()) {
        channel.SendEngineCommand("setinfo", "<update>1</update>", answer);
        ::Sleep(kAfterUpdateNoticeMs);
    }
    RemoveInstallation(removeLogsAndConfig);
    // Done: the process ends here, so the window's own close is not waited for.
    leaveTray();
    EndUninstall();
}
