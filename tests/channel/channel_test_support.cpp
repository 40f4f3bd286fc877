#include <winsock2.h>

#include "channel/channel_test_support.h"

#include <chrono>
#include <cstdlib>
#include <vector>

#include "foundation/text.h"
#include "support/test_support.h"

namespace testing_support {

// Each poll rereads the whole file and rebuilds the list, so lines appended between polls are
// picked up. Only lines ending in a newline count, so a half-written last line is ignored. For
// example, with text "40\n85\n12" and count 2, times is {40,85} and the result is 85.
long InPlaceTime(const std::string& engineFolder, std::size_t count) {
    std::vector<long> times;
    const bool recorded = WaitFor(
        [&] {
            times.clear();
            const std::string text = ReadFileText(engineFolder + "config\\standin_inplace_ms.txt");
            for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
                times.push_back(std::atol(text.substr(start, end - start).c_str()));
            return times.size() >= count;
        },
        std::chrono::seconds(5));
    // A count of 0 satisfies the wait at once but is caught here and returns -1 instead of
    // indexing times[-1]. A timeout also gives -1, even if some lines were read.
    return recorded && count > 0 ? times[count - 1] : -1;
}

std::string DataOf(const std::string& answer) { return TextBetween(answer, "<data>", "</data>"); }

std::string FieldOf(const std::string& answer, const std::string& tag) {
    return TextBetween(DataOf(answer), "<" + tag + ">", "</" + tag + ">");
}

std::string CacheValue(const StandinEngine& engine, const char* key) {
    // A missing key returns the non-empty default rather than "", so a key that is present but
    // empty can be told apart from one that is absent.
    char value[256] = {};
    ::GetPrivateProfileStringA("ORMVEX", key, "\x01", value, sizeof value,
                               (engine.Folder() + "config\\cache.ini").c_str());
    return value;
}

// Unlike CacheValue, a missing key and an empty key both return an empty string here.
std::string SettingValue(const StandinEngine& engine, const char* key) {
    char value[256] = {};
    ::GetPrivateProfileStringA("standin", key, "", value, sizeof value,
                               (engine.Folder() + "config\\standin.ini").c_str());
    return value;
}

std::string HttpGet(int port) {
    WSADATA wsa{};
    ::WSAStartup(MAKEWORD(2, 2), &wsa);
    std::string response;
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On Windows SO_RCVTIMEO is in milliseconds, so recv gives up after 3 s of silence instead of
    // blocking the test when the server never closes.
    const DWORD timeout = 3000;
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // HTTP/1.0 has the server close the connection after its response, and that close is what
        // ends the recv loop below.
        const std::string request = "GET / HTTP/1.0\r\nHost: localhost\r\n\r\n";
        ::send(s, request.data(), static_cast<int>(request.size()), 0);
        char chunk[1024];
        int got = 0;
        while ((got = ::recv(s, chunk, sizeof chunk, 0)) > 0) response.append(chunk, static_cast<std::size_t>(got));
    }
    ::closesocket(s);
    ::WSACleanup();
    // Everything before the first blank line is the status line and headers. A response without
    // one, or no response at all, gives an empty string.
    const std::size_t body = response.find("\r\n\r\n");
    return body == std::string::npos ? std::string() : response.substr(body + 4);
}

}  // namespace testing_support
