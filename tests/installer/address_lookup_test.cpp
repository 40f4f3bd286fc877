#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <string>
#include <thread>

#include "installer/address_lookup.h"
#include "installer/recording_com.h"

namespace {

// An absent port defaults to 80 for http and 443 for https, and an absent path gives an empty
// objectPath.
TEST(ParseHttpAddress, Cases) {
    HttpAddress a = ParseHttpAddress(L"http://192.0.2.10:8080/x");
    EXPECT_EQ(a.host, L"192.0.2.10");
    EXPECT_EQ(a.port, 8080);
    EXPECT_EQ(a.objectPath, L"/x");
    EXPECT_FALSE(a.secure);
    HttpAddress b = ParseHttpAddress(L"https://192.0.2.10/x");
    EXPECT_EQ(b.port, 443);
    EXPECT_TRUE(b.secure);
    HttpAddress c = ParseHttpAddress(L"http://localhost");
    EXPECT_EQ(c.host, L"localhost");
    EXPECT_EQ(c.objectPath, L"");
    EXPECT_EQ(c.port, 80);
}

// A one-shot HTTP server on a free loopback port that answers every request with body.
class LoopbackServer {
public:
    // Each server starts Winsock itself, and its destructor calls the matching WSACleanup.
    explicit LoopbackServer(std::string body) : body_(std::move(body)) {
        WSADATA wsa;
        ::WSAStartup(MAKEWORD(2, 2), &wsa);
        listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // sin_port is left at zero, so bind picks a free port, which getsockname reads back below.
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 4);
        int size = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        // The thread starts only after port_ is known, so Address is valid as soon as the
        // constructor returns.
        thread_ = std::thread([this] { Serve(); });
    }
    // Closing the listener first makes a pending accept fail, so Serve returns and the join ends
    // even when no request ever came.
    ~LoopbackServer() {
        ::closesocket(listener_);
        if (thread_.joinable()) thread_.join();
        ::WSACleanup();
    }
    // Ends the wait for a request when nobody else made one; what was sent first is
    // what the server keeps.
    void Knock() const {
        SOCKET probe = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port_);
        if (::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            ::send(probe, kKnock, sizeof kKnock - 1, 0);
        ::closesocket(probe);
    }
    static constexpr char kKnock[] = "knock";
    // The first request, once the server has answered it.
    std::string Served() {
        // Joining first ensures the server thread has finished writing request before it is read.
        if (thread_.joinable()) thread_.join();
        return request;
    }
    std::wstring Address(const std::wstring& path) const {
        return L"http://127.0.0.1:" + std::to_wstring(port_) + path;
    }
    std::string request;

private:
    void Serve() {
        SOCKET client = ::accept(listener_, nullptr, nullptr);
        if (client == INVALID_SOCKET) return;
        char buffer[4096];
        // Only one recv is made, so the recorded request is whatever the first read delivers, up
        // to 4096 bytes.
        int n = ::recv(client, buffer, sizeof buffer, 0);
        if (n > 0) request.assign(buffer, static_cast<size_t>(n));
        // Content-Length and Connection: close let the client read exactly the body and no more.
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                   std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_;
        ::send(client, answer.data(), static_cast<int>(answer.size()), 0);
        ::shutdown(client, SD_SEND);
        ::closesocket(client);
    }
    std::string body_;
    SOCKET listener_ = INVALID_SOCKET;
    unsigned short port_ = 0;
    std::thread thread_;
};

TEST(HttpGet, FetchesTheBodyWithTheSpecifiedHeaders) {
    LoopbackServer server("<ip>203.0.113.7</ip>");
    std::string body;
    ASSERT_TRUE(HttpGet(server.Address(L"/ip"), body));
    EXPECT_EQ(body, "<ip>203.0.113.7</ip>");
    // The request must start with the GET line for the path given in the address.
    EXPECT_EQ(server.request.rfind("GET /ip HTTP/1.1\r\n", 0), 0u) << server.request;
    EXPECT_NE(server.request.find("Accept-Language: zh-cn"), std::string::npos);
    EXPECT_NE(server.request.find("Chrome/58.0.3029.110"), std::string::npos);
}

TEST(HttpGet, AnswerIsBoundedTo64KiB) {
    const std::string tagged = "<ip>203.0.113.7</ip>";
    struct Case {
        std::size_t size;
        bool read;
    } cases[] = {{64 * 1024, true}, {64 * 1024 + 1, false}, {3 * 1024 * 1024, false}};
    for (const Case& c : cases) {
        // The tagged address is padded with blanks up to the case size, e.g. 20 tag bytes plus
        // 65516 blanks for 64 KiB.
        const std::string answer = tagged + std::string(c.size - tagged.size(), ' ');
        std::string body;
        {
            LoopbackServer server(answer);
            EXPECT_EQ(HttpGet(server.Address(L"/ip"), body), c.read) << c.size;
        }
        EXPECT_EQ(body.size(), c.read ? c.size : 0u) << c.size;
        LoopbackServer server(answer);  // one request per server
        // The lookup is bound by the same limit and returns nothing when the answer is too large.
        EXPECT_EQ(LookupPublicAddressAt(server.Address(L"/ip"), "http://localhost:6689/x").empty(), !c.read)
            << c.size;
    }
}

TEST(LookupPublicAddress, ReplacesLocalhostWithTheAnsweredAddress) {
    struct Case {
        const char *answer, *expected;
    } cases[] = {
        {"<html><ip>203.0.113.7</ip></html>", "http://203.0.113.7:6689/abcd1234"},
        {"<ip>256.1.1.1</ip>", ""},
        {"no tags here", ""},
    };
    for (const Case& c : cases) {
        LoopbackServer server(c.answer);
        EXPECT_EQ(LookupPublicAddressAt(server.Address(L"/ip"), "http://localhost:6689/abcd1234"), c.expected)
            << c.answer;
    }
}

TEST(LookupPublicAddress, NothingAnswersGivesNoAddress) {
    // The build's address service is on loopback and nothing serves it in this test.
    EXPECT_EQ(LookupPublicAddress("http://localhost:6689/x"), "");
}

// Wine's network list manager always answers "connected"; the test's own answers
// through the creation seam. Only the value true (all bits set) counts as connected.
TEST(IsInternetConnectedAtTheCreationSeam, OnlyATrueAnswerIsAConnection) {
    using namespace recording_com;
    struct Case {
        const char* name;
        HRESULT createResult, answerResult;
        VARIANT_BOOL answer;
        bool connected;
    } cases[] = {
        {"true", S_OK, S_OK, VARIANT_TRUE, true},
        {"false", S_OK, S_OK, VARIANT_FALSE, false},
        {"1, not all bits", S_OK, S_OK, VARIANT_BOOL(1), false},
        {"failed answer", S_OK, E_FAIL, VARIANT_TRUE, false},
        {"no manager", REGDB_E_CLASSNOTREG, S_OK, VARIANT_TRUE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NetworkListState state;
        state.createResult = c.createResult;
        state.answerResult = c.answerResult;
        state.connected = c.answer;
        g_networkList = &state;
        networkListCreateInstance = &CreateNetworkListObject;
        const bool connected = IsInternetConnected();
        networkListCreateInstance = &::CoCreateInstance;
        g_networkList = nullptr;
        EXPECT_EQ(connected, c.connected);
        // Exactly one creation is made in every case, for the network list manager class and
        // interface, with CLSCTX_ALL and no outer object.
        ASSERT_EQ(state.creations.size(), 1u);
        EXPECT_TRUE(IsEqualCLSID(state.creations[0].clsid, CLSID_NetworkListManager));
        EXPECT_TRUE(IsEqualIID(state.creations[0].iid, IID_INetworkListManager));
        EXPECT_EQ(state.creations[0].context, static_cast<DWORD>(CLSCTX_ALL));
        EXPECT_FALSE(state.creations[0].aggregated);
        // The connection is asked about only when creation succeeded.
        EXPECT_EQ(state.questions, SUCCEEDED(c.createResult) ? 1 : 0);
        EXPECT_EQ(g_liveObjects, 0) << "the manager released";
    }
}

// Without a connection the address service is not asked at all.
TEST(LookupPublicAddressAtTheCreationSeam, NoConnectionMeansNoRequest) {
    using namespace recording_com;
    for (const VARIANT_BOOL answer : {VARIANT_FALSE, VARIANT_TRUE}) {
        const bool connected = answer == VARIANT_TRUE;
        SCOPED_TRACE(connected ? "connected" : "not connected");
        NetworkListState state;
        state.connected = answer;
        g_networkList = &state;
        networkListCreateInstance = &CreateNetworkListObject;
        // The server exists before the lookup, so a request would be answered if one were made.
        LoopbackServer server("<ip>203.0.113.7</ip>");
        const std::string found = LookupPublicAddressAt(server.Address(L"/ip"), "http://localhost:6689/abcd1234");
        networkListCreateInstance = &::CoCreateInstance;
        g_networkList = nullptr;
        // After the lookup, Knock ends the server's wait. Without a connection the knock is the
        // first thing the server sees; with one, it comes after the real request and is not
        // recorded.
        server.Knock();
        const std::string request = server.Served();
        // Both answers lead to exactly one connection question before anything else happens.
        EXPECT_EQ(state.questions, 1);
        if (connected) {
            EXPECT_EQ(found, "http://203.0.113.7:6689/abcd1234");
            EXPECT_EQ(request.rfind("GET /ip HTTP/1.1\r\n", 0), 0u) << request;
        } else {
            EXPECT_EQ(found, "");
            EXPECT_EQ(request, LoopbackServer::kKnock) << "the first to reach the server";
        }
    }
}

}  // namespace
