// The panel's notification-area icon.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <mutex>
#include <string>

class CTrayIcon {
public:
    static constexpr UINT kIconId = 134;
    static constexpr UINT kCallbackMessage = 0x464;  // WM_USER + 100; lParam carries the mouse event

    // The shell's notification call; a test replaces it to see what reaches the shell.
    using ShellNotifyFunction = BOOL(WINAPI*)(DWORD, PNOTIFYICONDATAW);
    static ShellNotifyFunction shellNotify;

    CTrayIcon();
    virtual ~CTrayIcon();
    CTrayIcon(const CTrayIcon&) = delete;
    CTrayIcon& operator=(const CTrayIcon&) = delete;

    bool Create(HWND owner, const std::wstring& tip, HICON icon);
    void SetIconById(UINT resourceId);
    // Removes the icon when it is shown; a second call does nothing.
    void Remove();
    // Adds the icon again after the shell lost it (a new notification area); not
    // after Remove, and not before Create.
    void AddAgain();
    bool IsAdded() const;

private:
    // Adds the icon as `data` describes it, then catches up with a picture that
    // changed while the shell was being called.
    bool Add(NOTIFYICONDATAW data);

    NOTIFYICONDATAW data_{};
    bool added_ = false;
    bool removed_ = false;  // Remove was asked for: the icon stays away
    HWND owner_ = nullptr;
    // The status thread changes the picture while the window thread may remove the
    // icon. It guards the members only: the shell is another process that may hang,
    // so no call into it is made while it is held.
    mutable std::mutex lock_;
};
