#include "panel/web_address.h"

#include "foundation/process.h"
#include "foundation/text.h"

namespace {
// The shell reports success with a value above this one.
const long long kShellErrorLimit = 32;
}  // namespace

bool IsWebAddress(const std::string& address) {
    const std::string lower = LowerCopy(address);
    return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

bool OpenWebAddress(const std::string& address) {
    if (!IsWebAddress(address)) return false;
    return OpenWithShell(address) > kShellErrorLimit;
}
