/*
 * Converts between narrow bytes and UTF-16 with the Win32 converters and provides byte-level
 * string helpers: replace, split, trim, case change, extraction, number and time formatting,
 * random text and version or address checks. The conversions measure first, fill a zero-padded
 * buffer, then build the result up to its first zero. ReplaceAll and SplitText are the two
 * scanning primitives, and NormalizeSlashes, ReplacedCopy, IsNewerVersion and IsIPv4Text are built
 * on them. Only RandomText has outside state: it reseeds the C library's shared rand generator on
 * each call.
 */
#include "foundation/text.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// Narrow text bound for dialogs is read as GBK no matter what the system code page is.
constexpr UINT kGbkCodePage = 936;

// With length -1 the converter counts the terminating zero, so size is the character count plus
// one; the two extra zeros keep the buffer terminated even on a short fill.
std::wstring ToWide(UINT codePage, const std::string& narrow) {
    // Copying through c_str() drops everything from the first zero byte, so text after an embedded
    // zero is never converted.
    const std::string source(narrow.c_str());  // the converter reads up to the first zero byte
    int size = ::MultiByteToWideChar(codePage, 0, source.c_str(), -1, nullptr, 0);
    if (size <= 0) return std::wstring();
    std::vector<wchar_t> buffer(static_cast<size_t>(size) + 2, L'\0');
    if (::MultiByteToWideChar(codePage, 0, source.c_str(), -1, buffer.data(), size) <= 0) return std::wstring();
    return std::wstring(buffer.data());
}

// Reads like the C library's atoi: leading white space, a sign, digits up to the
// first non-digit; values outside 32 bits saturate.
long long ReadLeadingInteger(const std::string& text) {
    // Base 10; parsing stops at the first non-digit, and strtoll saturates values beyond its own
    // range.
    return std::strtoll(text.c_str(), nullptr, 10);
}

}  // namespace

std::string CStringUtil::WideToMulti(const std::wstring& wide) {
    const std::wstring source(wide.c_str());
    // This direction uses the machine's ANSI code page, not GBK, so a round trip through
    // MultiToWide matches only where the two agree.
    int size = ::WideCharToMultiByte(CP_ACP, 0, source.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::string();
    std::vector<char> buffer(static_cast<size_t>(size) + 2, '\0');
    if (::WideCharToMultiByte(CP_ACP, 0, source.c_str(), -1, buffer.data(), size, nullptr, nullptr) <= 0)
        return std::string();
    return std::string(buffer.data());
}

std::wstring CStringUtil::MultiToWide(const std::string& narrow) { return ToWide(kGbkCodePage, narrow); }

std::wstring GbkToWide(const std::string& narrow) {
    // An empty input returns at once without calling the converter.
    if (narrow.empty()) return std::wstring();
    return ToWide(kGbkCodePage, narrow);
}

bool ReplaceAll(const std::string& find, std::string& text, const std::string& replacement) {
    // An empty find would match at every position and never advance, so it is refused along with a
    // no-op replacement.
    if (find == replacement || find.empty()) return false;
    if (text.find(find) == std::string::npos) return false;
    // The rebuilt text ends at the first zero byte of the original, so any bytes after it are not
    // kept.
    const std::string work(text.c_str());  // scanned as a zero-terminated string
    text.clear();
    size_t from = 0;
    // Scanning resumes after each match, so replacements are never rescanned: replacing "a" with
    // "aa" in "aa" gives "aaaa".
    for (size_t at = work.find(find); at != std::string::npos; at = work.find(find, from)) {
        text.append(work, from, at - from);
        text += replacement;
        from = at + find.size();
    }
    text.append(work, from, std::string::npos);
    return true;
}

std::string ReplacedCopy(const std::string& source, const std::string& find, const std::string& replacement) {
    std::string copy = source;
    ReplaceAll(find, copy, replacement);
    return copy;
}

std::string NormalizeSlashes(const std::string& path) {
    std::string copy = path;
    ReplaceAll("/", copy, "\\");
    // The pair pass does not rescan its output: three slashes become three backslashes, then two.
    ReplaceAll("\\\\", copy, "\\");
    return copy;
}

void ToLowerInPlace(std::string& text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
}

std::string LowerCopy(const std::string& text) {
    std::string copy = text;
    ToLowerInPlace(copy);
    return copy;
}

std::string UpperCopy(const std::string& text) {
    std::string copy = text;
    for (char& c : copy)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return copy;
}

std::size_t SplitText(const std::string& source, const std::string& separator, std::size_t minLength,
                      std::vector<std::string>& pieces) {
    pieces.clear();
    // Empty source or separator gives zero pieces, and pieces is cleared either way.
    if (source.empty() || separator.empty()) return 0;
    size_t from = 0;
    for (size_t at = source.find(separator); at != std::string::npos; at = source.find(separator, from)) {
        // With minLength 1, "a,,b" split on "," gives "a" and "b" (count 2); with minLength 0 it
        // also keeps the empty middle piece.
        if (at - from >= minLength) pieces.push_back(source.substr(from, at - from));
        from = at + separator.size();
    }
    // The tail after the last separator is tested like any other piece, so a trailing separator
    // adds an empty piece only when minLength is 0.
    if (source.size() - from >= minLength) pieces.push_back(source.substr(from));
    return pieces.size();
}

std::string TrimSpace(const std::string& text) {
    // The byte is taken as unsigned, so bytes above 0x7F never count as space.
    auto isSpace = [](unsigned char c) { return c == 32 || (c >= 9 && c <= 13); };
    size_t begin = 0;
    while (begin < text.size() && isSpace(text[begin])) ++begin;
    // An all-space text returns here, which keeps the backward scan from running into begin.
    if (begin == text.size()) return std::string();
    size_t end = text.size();
    while (end > begin && isSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::string TextBetween(const std::string& source, const std::string& startTag, const std::string& endTag) {
    // With no tags at all the whole source is returned, but a single missing tag returns empty.
    if (startTag.empty() && endTag.empty()) return source;
    if (source.empty() || startTag.empty() || endTag.empty()) return std::string();
    size_t start = source.find(startTag);
    if (start == std::string::npos) return std::string();
    start += startTag.size();
    // The end tag is searched only after the start tag: "<a>x</a>" with "<a>" and "</a>" gives
    // "x".
    size_t end = source.find(endTag, start);
    if (end == std::string::npos) return std::string();
    return source.substr(start, end - start);
}

std::string FileExtension(const std::string& path) {
    std::string copy = path;
    for (char& c : copy)
        if (c == '\\') c = '/';
    // Both kinds of separator count, so "c:\dir.v2\file" has no extension, while "pack.tar.gz"
    // gives "gz".
    size_t slash = copy.rfind('/');
    if (slash != std::string::npos) copy.erase(0, slash + 1);
    size_t dot = copy.rfind('.');
    if (dot == std::string::npos) return std::string();
    return copy.substr(dot + 1);
}

std::string IntText(std::int32_t value) {
    // 16 bytes fit the longest value, "-2147483648", plus its terminator.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value));
    return buffer;
}

std::string UIntText(std::uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%u", static_cast<unsigned>(value));
    return buffer;
}

std::string NowSecondsText() { return UIntText(static_cast<std::uint32_t>(std::time(nullptr))); }

std::string NowStampText() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // A conversion failure returns an empty string instead of a stamp.
    if (localtime_s(&local, &now) != 0) return std::string();
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return buffer;
}

std::string RandomText(std::size_t length, bool digitsOnly) {
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static const char kDigits[] = "0123456789";
    const char* alphabet = digitsOnly ? kDigits : kAlphabet;
    const size_t size = digitsOnly ? 10 : 62;
    // Reseeding on every call means two calls in the same second and tick produce the same text.
    std::srand(static_cast<unsigned>(static_cast<std::uint32_t>(std::time(nullptr)) +
                                      static_cast<std::uint32_t>(::GetTickCount())));
    std::string text;
    // The choice is rand() modulo 10 or 62, so the result depends on the shared rand state.
    for (size_t i = 0; i < length; ++i) text += alphabet[static_cast<size_t>(std::rand()) % size];
    return text;
}

std::string RandomText8() { return RandomText(8, false); }

bool IsNewerVersion(const std::string& a, const std::string& b) {
    auto stripBlanks = [](const std::string& s) {
        size_t begin = s.find_first_not_of(' ');
        if (begin == std::string::npos) return std::string();
        return s.substr(begin, s.find_last_not_of(' ') - begin + 1);
    };
    const std::string va = stripBlanks(a), vb = stripBlanks(b);
    // A blank version on either side counts as newer.
    if (va.empty() || vb.empty()) return true;
    std::vector<std::string> pa, pb;
    SplitText(va, ".", 1, pa);
    SplitText(vb, ".", 1, pb);
    // At most four parts are compared: "1.2.10" against "1.2.9" is true at the third part, and
    // "1.2.1" against "1.2" is true because only a has a third part.
    for (size_t k = 0; k < 4; ++k) {
        const bool hasA = k < pa.size(), hasB = k < pb.size();
        if (hasA && hasB) {
            const int partA = std::atoi(pa[k].c_str()), partB = std::atoi(pb[k].c_str());
            if (partB < partA) return true;
            if (partA < partB) return false;
        } else if (hasA) {
            return true;
        } else {
            return false;  // b has a further part, or both are equal
        }
    }
    // Reached only when the first four parts are all equal and both have more, so extra parts are
    // ignored.
    return false;
}

bool IsIPv4Text(const std::string& text) {
    if (text.size() < 2 || text.front() == '.' || text.back() == '.') return false;
    std::vector<std::string> parts;
    // SplitText drops empty pieces, so "1..2.3.4" gives 4 pieces, not 5; the leading and trailing
    // dot checks above reject the dotted ends.
    if (SplitText(text, ".", 1, parts) != 4) return false;
    for (const std::string& part : parts) {
        if (!IsDigitsText(part)) return false;
        // IsDigitsText excludes signs and spaces, so only the size is left to check here, and
        // "256" fails.
        if (static_cast<unsigned long long>(ReadLeadingInteger(part)) > 255) return false;
    }
    return true;
}

bool HasDoubleByteText(const std::string& text) {
    if (text.size() <= 1) return false;
    // The scan stops at the first zero byte, so a pair after it is not seen.
    for (size_t i = 0; i + 1 < text.size() && text[i] != '\0'; ++i) {
        if ((text[i] & 0x80) && (text[i + 1] & 0x80)) return true;
    }
    return false;
}

bool IsDigitsText(const std::string& text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string ToGbk(const std::wstring& wide) {
    // Empty input returns at once; like the other converters, the source is cut at its first zero.
    if (wide.empty()) return std::string();
    const std::wstring source(wide.c_str());
    int size = ::WideCharToMultiByte(kGbkCodePage, 0, source.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::string();
    std::vector<char> buffer(static_cast<size_t>(size) + 2, '\0');
    if (::WideCharToMultiByte(kGbkCodePage, 0, source.c_str(), -1, buffer.data(), size, nullptr, nullptr) <= 0)
        return std::string();
    return std::string(buffer.data());
}
