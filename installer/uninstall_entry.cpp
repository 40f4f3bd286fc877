/*
 * Creates or opens the product's uninstall key under HKEY_LOCAL_MACHINE and writes the display and
 * uninstall values pointing into installDir, which must end with a backslash because no separator
 * is added.
 */
#include "installer/uninstall_entry.h"

#include <windows.h>

#include "foundation/product.h"
#include "foundation/scramble.h"
#include "foundation/unique_handle.h"

bool WriteUninstallEntry(const std::string& installDir) {
    const std::string key = Unscrambled(scrambled::kUninstallParentKey) + kEngineServiceName;
    UniqueHKey entry;
    // KEY_WOW64_64KEY makes a 32-bit installer write to the 64-bit registry view instead of the
    // redirected one.
    if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_WRITE | KEY_WOW64_64KEY, nullptr, entry.put(), nullptr) != ERROR_SUCCESS)
        return false;
    const std::string uninstall = installDir + "OrmVexPanel.exe uninstall";
    const std::pair<const char*, std::string> values[] = {
        {"DisplayIcon", installDir + kPanelProgramFile},
        {"DisplayName", ProductName()},
        {"DisplayVersion", kProductVersion},
        {"Publisher", "Ormtech"},
        {"UninstallPath", uninstall},
        {"UninstallString", uninstall},
    };
    // Each size counts the terminating null, as REG_SZ data should include it.
    for (const auto& [name, data] : values)
        ::RegSetValueExA(entry.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                         static_cast<DWORD>(data.size() + 1));
    return true;
}
