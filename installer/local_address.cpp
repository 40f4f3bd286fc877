#include "installer/local_address.h"

#include "foundation/text.h"

namespace {
constexpr char kScheme[] = "http://";
constexpr std::size_t kSchemeLength = sizeof kScheme - 1;
}  // namespace

bool IsLocalHttpAddress(const std::string& address) {
    // Blanks, quotes and control characters would let the text carry more than an
    // address into the shell's command line.
    for (char c : address)
        if (static_cast<unsigned char>(c) <= 0x20 || c == '"' || c == 0x7F) return false;
    if (LowerCopy(address.substr(0, kSchemeLength)) != kScheme) return false;
    const std::string rest = address.substr(kSchemeLength);
    const std::string authority = rest.substr(0, rest.find_first_of("/?#\\"));
    if (authority.find('@') != std::string::npos) return false;  // "localhost@elsewhere" names elsewhere
    const std::size_t colon = authority.find(':');
    const std::string host = LowerCopy(authority.substr(0, colon));
    if (host != "localhost" && host != "127.0.0.1") return false;
    if (colon == std::string::npos) return true;
    const std::string port = authority.substr(colon + 1);
    return !port.empty() && port.size() <= 5 && IsDigitsText(port) && std::stoul(port) >= 1 &&
           std::stoul(port) <= 65535;
}
