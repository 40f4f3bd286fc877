#include "controls/tray_icon.h"

#include "framework/app.h"

CTrayIcon::ShellNotifyFunction CTrayIcon::shellNotify = &::Shell_NotifyIconW;

CTrayIcon::CTrayIcon() { data_.cbSize = sizeof data_; }

CTrayIcon::~CTrayIcon() { Remove(); }

bool CTrayIcon::Create(HWND owner, const std::wstring& tip, HICON icon) {
    NOTIFYICONDATAW data;
    {
        std::lock_guard<std::mutex> hold(lock_);
        owner_ = owner;
        data_.hWnd = owner;
        data_.uID = kIconId;
        data_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        data_.uCallbackMessage = kCallbackMessage;
        data_.hIcon = icon;
        size_t room = sizeof data_.szTip / sizeof data_.szTip[0] - 1;
        size_t copied = tip.copy(data_.szTip, room);
        data_.szTip[copied] = L'\0';
        data = data_;
    }
    return Add(data);
}

bool CTrayIcon::Add(NOTIFYICONDATAW data) {
    // The add fails when the icon is still there (the message came for another
    // reason); it is shown either way then.
    if (!shellNotify(NIM_ADD, &data)) return false;
    HICON current;
    {
        std::lock_guard<std::mutex> hold(lock_);
        added_ = true;
        current = data_.hIcon;
    }
    if (current != data.hIcon) {
        data.hIcon = current;
        data.uFlags = NIF_ICON;
        shellNotify(NIM_MODIFY, &data);
    }
    return true;
}

void CTrayIcon::SetIconById(UINT resourceId) {
    // Shared icons stay loaded for the process; the shell keeps its own copy.
    HICON icon = static_cast<HICON>(::LoadImageW(AfxInstance(), MAKEINTRESOURCEW(resourceId), IMAGE_ICON,
                                                 ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON),
                                                 LR_SHARED));
    if (!icon) return;
    NOTIFYICONDATAW data;
    {
        std::lock_guard<std::mutex> hold(lock_);
        data_.hIcon = icon;
        if (!added_) return;
        data = data_;
    }
    data.uFlags = NIF_ICON;
    // After a removal in the meantime the shell no longer knows the icon, and the
    // change is refused: it never brings the icon back.
    shellNotify(NIM_MODIFY, &data);
}

bool CTrayIcon::IsAdded() const {
    std::lock_guard<std::mutex> hold(lock_);
    return added_;
}

void CTrayIcon::AddAgain() {
    NOTIFYICONDATAW data;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (!owner_ || removed_) return;
        data_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        data = data_;
    }
    Add(data);
}

void CTrayIcon::Remove() {
    NOTIFYICONDATAW data;
    {
        std::lock_guard<std::mutex> hold(lock_);
        removed_ = true;
        if (!added_) return;
        added_ = false;
        data = data_;
    }
    data.uFlags = 0;
    shellNotify(NIM_DELETE, &data);
}
