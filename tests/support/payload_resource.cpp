#include "support/payload_resource.h"

#include "support/test_support.h"

namespace testing_support {

namespace {
constexpr int kPayloadId = 130;
constexpr char kPayloadType[] = "ZIP";

BOOL CALLBACK TakeLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR found) {
    *reinterpret_cast<WORD*>(found) = language;
    return FALSE;  // the first one is enough: a program carries one payload
}

// The language of the program's payload (the installer's is Chinese), so that the
// new bytes replace it instead of being added beside it; neutral when it has none.
WORD PayloadLanguage(const std::string& program) {
    WORD language = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
    const UniqueModule module(::LoadLibraryExA(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (module)
        ::EnumResourceLanguagesA(module.get(), kPayloadType, MAKEINTRESOURCEA(kPayloadId), &TakeLanguage,
                                 reinterpret_cast<LONG_PTR>(&language));
    return language;
}
}  // namespace

bool SwapPayload(const std::string& program, const std::string& archive) {
    const std::string bytes = ReadFileText(archive);
    if (bytes.empty()) return false;
    const WORD language = PayloadLanguage(program);
    HANDLE update = ::BeginUpdateResourceA(program.c_str(), FALSE);
    if (!update) return false;
    const bool replaced = ::UpdateResourceA(update, kPayloadType, MAKEINTRESOURCEA(kPayloadId), language,
                                            const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    // Discarded unless the resource was replaced.
    return ::EndUpdateResourceA(update, !replaced) && replaced;
}

PayloadCarrier::PayloadCarrier(const std::string& folder, const std::string& archive) {
    const std::string copy = folder + "carrier.exe";
    if (!::CopyFileA((TestProgramFolder() + "test_sleeper.exe").c_str(), copy.c_str(), FALSE)) return;
    if (!archive.empty() && !SwapPayload(copy, archive)) return;
    module_.reset(::LoadLibraryExA(copy.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
}

}  // namespace testing_support
