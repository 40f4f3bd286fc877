#include "support/registry_values.h"

#include <cstring>

#include "foundation/unique_handle.h"

namespace testing_support {

namespace {

UniqueHKey OpenForQuery(const std::string& key, REGSAM view) {
    UniqueHKey opened;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE | view, opened.put()) != ERROR_SUCCESS)
        return UniqueHKey();
    return opened;
}

}  // namespace

std::optional<RegistryValue> ReadRegistryValue(const std::string& key, const std::string& value, REGSAM view) {
    UniqueHKey opened = OpenForQuery(key, view);
    if (!opened) return std::nullopt;
    RegistryValue read;
    DWORD size = 0;
    if (::RegQueryValueExA(opened.get(), value.c_str(), nullptr, &read.type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    read.data.assign(size, '\0');
    if (::RegQueryValueExA(opened.get(), value.c_str(), nullptr, &read.type, reinterpret_cast<BYTE*>(read.data.data()),
                           &size) != ERROR_SUCCESS)
        return std::nullopt;
    read.data.resize(size);
    return read;
}

std::optional<std::string> ReadRegistryText(const std::string& key, const std::string& value, REGSAM view) {
    const std::optional<RegistryValue> read = ReadRegistryValue(key, value, view);
    if (!read || read->type != REG_SZ) return std::nullopt;
    return std::string(read->data.c_str());
}

std::optional<DWORD> ReadRegistryNumber(const std::string& key, const std::string& value, REGSAM view) {
    const std::optional<RegistryValue> read = ReadRegistryValue(key, value, view);
    if (!read || read->type != REG_DWORD || read->data.size() != sizeof(DWORD)) return std::nullopt;
    DWORD number = 0;
    std::memcpy(&number, read->data.data(), sizeof number);
    return number;
}

bool RegistryKeyExists(const std::string& key, REGSAM view) { return static_cast<bool>(OpenForQuery(key, view)); }

bool WriteRegistryNumber(const std::string& key, const std::string& value, DWORD number) {
    UniqueHKey opened;
    if (::RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, opened.put(),
                          nullptr) != ERROR_SUCCESS)
        return false;
    return ::RegSetValueExA(opened.get(), value.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                            sizeof number) == ERROR_SUCCESS;
}

}  // namespace testing_support
