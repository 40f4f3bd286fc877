// The tests' one way of reading the registry: values under HKEY_LOCAL_MACHINE, read
// directly (never through the classes under test). Nothing comes back when the key
// or the value is missing, or the value is of another type than asked for.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

namespace testing_support {

// The view a read looks in: the test program's own, or the 64-bit one that the
// uninstall entry lands in whatever the bitness of the program that wrote it.
constexpr REGSAM kOwnRegistryView = 0;
constexpr REGSAM kRegistryView64 = KEY_WOW64_64KEY;
constexpr REGSAM kRegistryView32 = KEY_WOW64_32KEY;

// A value as stored: its type and its bytes (a text with its terminating zero).
struct RegistryValue {
    DWORD type = REG_NONE;
    std::string data;
};

std::optional<RegistryValue> ReadRegistryValue(const std::string& key, const std::string& value,
                                               REGSAM view = kOwnRegistryView);
// A REG_SZ value up to its first zero.
std::optional<std::string> ReadRegistryText(const std::string& key, const std::string& value,
                                            REGSAM view = kOwnRegistryView);
// A REG_DWORD value.
std::optional<DWORD> ReadRegistryNumber(const std::string& key, const std::string& value,
                                        REGSAM view = kOwnRegistryView);
bool RegistryKeyExists(const std::string& key, REGSAM view = kOwnRegistryView);

// Creates the key when missing and stores the REG_DWORD value.
bool WriteRegistryNumber(const std::string& key, const std::string& value, DWORD number);

}  // namespace testing_support
