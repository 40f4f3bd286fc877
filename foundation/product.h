// The product's fixed names and numbers, shared by every program.
#pragma once
#include <string>

#include "foundation/text.h"

inline constexpr wchar_t kProductNameWide[] = L"Orm·防入侵集群系统";
inline constexpr char kProductVersion[] = "1.1.0";
inline constexpr char kPanelPort[] = "6689";
inline constexpr char kEngineServiceName[] = "ormvex";
inline constexpr char kWatchdogServiceName[] = "ormvexd";
inline constexpr char kAutorunValueName[] = "OrmVexPanel";
// The product's short name, carried by the installation record ("ormvex.db", section
// "ormvex") and by the folder of a new installation ("ormvex" and four digits).
inline constexpr char kProductTag[] = "ormvex";

// The program files of an installation.
inline constexpr char kEngineProgramFile[] = "ormvex.exe";
inline constexpr char kWatchdogProgramFile[] = "ormvexd.exe";
inline constexpr char kPanelProgramFile[] = "OrmVexPanel.exe";
inline constexpr char kUpdateProgramFile[] = "update.exe";

// The panel port as a number (the firewall's objects take it so), read from the text above.
inline constexpr long kPanelPortNumber = [] {
    long number = 0;
    for (const char* digit = kPanelPort; *digit; ++digit) number = number * 10 + (*digit - '0');
    return number;
}();

// "Orm·防入侵集群系统" as GBK bytes, for narrow texts.
inline std::string ProductName() { return ToGbk(kProductNameWide); }
// The same name as UTF-16, for windows, menus and links.
inline std::wstring ProductNameWide() { return kProductNameWide; }

// The panel's single-instance mutex (the name carries the port).
inline constexpr wchar_t kPanelMutexName[] = L"OrmVexPanel6689";
