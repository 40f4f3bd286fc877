// The installer carries its payload as the "ZIP" 130 resource of its program file.
// Tests give a program another payload by replacing that resource.
#pragma once
#include <windows.h>

#include <string>

#include "foundation/unique_handle.h"

namespace testing_support {

// Replaces the "ZIP" 130 resource of the program file at program with the bytes of the
// archive file. False when the archive is missing or empty or the program could not
// be changed; the program is then left as it was.
bool SwapPayload(const std::string& program, const std::string& archive);

// A copy of test_sleeper.exe in folder, carrying the archive as its payload and loaded
// as data, the way the installer finds its payload in its own module. Without an
// archive the copy carries no payload at all.
class PayloadCarrier {
public:
    PayloadCarrier(const std::string& folder, const std::string& archive);
    // The loaded copy; none when the archive could not be put into it.
    HMODULE Module() const { return module_.get(); }

private:
    UniqueModule module_;
};

}  // namespace testing_support
