#include "panel/dialog_add_user.h"

#include "foundation/text.h"
#include "panel/dialog_msg.h"
#include "panel/panel_message.h"
#include "panel/panel_values.h"
#include "resources/panel/resource.h"

namespace {
constexpr int kWidth = 482, kHeight = 330;
constexpr int kTextInset = 2;
}  // namespace

CDialogAddUser::CDialogAddUser(HWND parent)
    : CDialogFrame(IDD_PANEL_ADD_USER, kWidth, kHeight, IDB_ADD_USER_BACKGROUND, parent) {}
CDialogAddUser::~CDialogAddUser() = default;

void CDialogAddUser::DoDataExchange(CDataExchange* exchange) { DDX_Text(exchange, IDC_AUTH_CODE, CodeText); }

BOOL CDialogAddUser::OnInitDialog() {
    CDialogFrame::OnInitDialog();
    HWND field = GetDlgItem(IDC_AUTH_CODE);
    // A multi-line edit control ignores the password character, so the field is a
    // single-line password field; its margins give the text its inset instead.
    ::SendMessageW(field, EM_SETPASSWORDCHAR, L'*', 0);
    ::SendMessageW(field, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(kTextInset, kTextInset));
    ::SetFocus(field);
    return FALSE;  // the focus is set
}

void CDialogAddUser::OnOK() {
    // The field into the member.
    UpdateData(true);
    // Too short, or holding markup: say so and stay open. The code travels inside
    //    the request's markup, which the engine reads without any unescaping, so a
    //    "<" or ">" could only rewrite the request, never reach the engine as a code.
    if (CodeText.size() < kShortestCode || CodeText.find_first_of(L"<>") != std::wstring::npos) {
        ShowPanelMessage(CDialogMsg::kError, false, L"Orm", L"授权密码输入错误！", m_hWnd);
        return;
    }
    // The code in the system code page, and done.
    AuthCode = CStringUtil().WideToMulti(CodeText);
    EndDialog(IDOK);
}

std::vector<int> CDialogAddUser::BodyFontControls() const { return {IDC_AUTH_CODE, IDOK, IDCANCEL}; }

bool CDialogAddUser::ShowsHandCursor(int id) const { return id == IDOK || id == IDCANCEL; }
