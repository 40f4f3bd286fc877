#include "tools/ormvex/standin_answers.h"

#include <windows.h>

#include <vector>

#include "foundation/text.h"

namespace {

// SetPort accepts ports from 1 up to this value.
constexpr int kHighestPort = 65535;

// For example, Answer(false, "x") gives "<status>0</status><data>x</data>"; data is inserted
// unescaped.
std::string Answer(bool done, const std::string& data) {
    return std::string("<status>") + (done ? "1" : "0") + "</status><data>" + data + "</data>";
}

// For example, Element("port", "80") gives "<port>80</port>"; the value is not escaped.
std::string Element(const char* tag, const std::string& value) {
    return std::string("<") + tag + ">" + value + "</" + tag + ">";
}

// The local address as the engine reports it; the "localurl" switch leaves the
// element empty or out, as an engine that was given no address does.
std::string LocalUrlElement(const CStandinSettings& settings) {
    // Any other value, unset included, puts LocalUrl into the element.
    const std::string mode = settings.TestSwitch("localurl");
    if (mode == "missing") return std::string();
    return Element("localurl", mode == "empty" ? std::string() : settings.LocalUrl());
}

std::string ShowMe(const CStandinSettings& settings) {
    // Unlike getinfo, which always carries outerurl, showme includes it only when it is set.
    std::string record = Element("ver", settings.Text("version"));
    const std::string outer = settings.Text("outerurl");
    if (!outer.empty()) record += Element("outerurl", outer);
    record += LocalUrlElement(settings) + Element("user", settings.Text("user")) +
              Element("pass", settings.Text("pass"));
    return Answer(true, record);
}

std::string GetInfo(const CStandinSettings& settings) {
    return Answer(true, LocalUrlElement(settings) + Element("outerurl", settings.Text("outerurl")) +
                            Element("onlylocal", settings.Text("onlylocal")));
}

// Status is "1" whenever uninstallcode parses to a nonzero number.
std::string GetAuth(const CStandinSettings& settings) {
    // The status itself is the answer: "0" when an uninstall needs no code.
    return std::string("<status>") + (settings.Number("uninstallcode") ? "1" : "0") + "</status><data></data>";
}

// An empty code never matches, even when authcode has been set to empty.
bool CodeMatches(const CStandinSettings& settings, const std::string& parameters) {
    const std::string code = TextBetween(parameters, "<softpass>", "</softpass>");
    return !code.empty() && code == settings.Text("authcode");
}

// A wrong code gives status 0 and changes nothing. Each success stores admins plus one, and the
// account name carries that new count: admins 2 becomes 3, and the name ends in 3.
std::string AddUser(const CStandinSettings& settings, const std::string& parameters) {
    if (!CodeMatches(settings, parameters)) return Answer(false, ToGbk(L"授权码错误"));
    const int admins = settings.Number("admins") + 1;
    settings.Set("admins", IntText(admins));
    return Answer(true, ToGbk(L"管理员添加成功，账号：orm_admin") + IntText(admins));
}

// Only the first switch found is acted on, checked in the order seton, setoff, onlylocal, update.
// Turning the system on needs no code, but turning it off does. Both refresh cache.ini at once, so
// its unusual key follows "on".
std::string SetInfo(const CStandinSettings& settings, const std::string& parameters) {
    if (TextBetween(parameters, "<seton>", "</seton>") == "1") {
        settings.Set("on", "1");
        UpdateCacheIni(settings);
        return Answer(true, ToGbk(L"系统已开启"));
    }
    if (TextBetween(parameters, "<setoff>", "</setoff>") == "1") {
        if (!CodeMatches(settings, parameters)) return Answer(false, ToGbk(L"授权码错误"));
        settings.Set("on", "0");
        UpdateCacheIni(settings);
        return Answer(true, ToGbk(L"系统已临时关闭"));
    }
    // The mere presence of the tag chooses this branch; any value other than "0" or "1" is refused
    // without change.
    if (parameters.find("<onlylocal>") != std::string::npos) {
        const std::string value = TextBetween(parameters, "<onlylocal>", "</onlylocal>");
        if (value != "0" && value != "1") return Answer(false, ToGbk(L"参数错误"));
        settings.Set("onlylocal", value);
        return Answer(true, ToGbk(L"访问设置修改成功"));
    }
    // Update is only acknowledged; nothing is stored.
    if (TextBetween(parameters, "<update>", "</update>") == "1") return Answer(true, ToGbk(L"准备更新"));
    return Answer(false, ToGbk(L"参数错误"));
}

std::string SetPort(const CStandinSettings& settings, const std::string& parameters) {
    const std::string port = TextBetween(parameters, "<port>", "</port>");
    // The length check comes before stoi, so stoi never sees a number too big for int. For
    // example, "070" passes, while "0" and "65536" are refused.
    const bool valid = !port.empty() && port.size() <= 5 && IsDigitsText(port) && std::stoi(port) >= 1 &&
                       std::stoi(port) <= kHighestPort;
    if (!valid) return Answer(false, ToGbk(L"端口号错误"));
    // Storing the parsed number drops leading zeros, so "070" is saved as "70".
    settings.Set("port", IntText(std::stoi(port)));
    return Answer(true, ToGbk(L"端口修改成功"));
}

// "refuse" lists command words, separated by commas, that fail without effect.
bool IsRefused(const CStandinSettings& settings, const std::string& word) {
    std::vector<std::string> refused;
    // Each entry is trimmed before comparison, so "adduser, setport" refuses both words.
    SplitText(settings.TestSwitch("refuse"), ",", 1, refused);
    for (const std::string& entry : refused)
        if (TrimSpace(entry) == word) return true;
    return false;
}

}  // namespace

std::string AnswerRequest(const CStandinSettings& settings, const std::string& request) {
    const std::string word = TextBetween(request, "<cmd>", "</cmd>");
    const std::size_t end = request.find("</cmd>");
    // Six is the length of "</cmd>". A request without it gets empty parameters.
    const std::string parameters = end == std::string::npos ? std::string() : request.substr(end + 6);
    // Refusal is checked before dispatch, so a refused word never changes the settings.
    if (IsRefused(settings, word)) return Answer(false, ToGbk(L"操作未完成"));
    if (word == "showme") return ShowMe(settings);
    if (word == "geturl") return Answer(true, LocalUrlElement(settings));
    if (word == "getport") return Answer(true, Element("port", settings.Text("port")));
    if (word == "getinfo") return GetInfo(settings);
    if (word == "getauth") return GetAuth(settings);
    if (word == "adduser") return AddUser(settings, parameters);
    if (word == "setinfo") return SetInfo(settings, parameters);
    if (word == "setport") return SetPort(settings, parameters);
    // An unknown or empty command word lands here with status 0.
    return Answer(false, ToGbk(L"方法参数错误"));
}

void UpdateCacheIni(const CStandinSettings& settings) {
    const std::string file = settings.Folder() + "config\\cache.ini";
    std::string unusual = settings.Text("unusual");
    // An explicit unusual value wins. Otherwise the key is empty while "on" is nonzero and "1"
    // while it is zero.
    if (unusual.empty()) unusual = settings.Number("on") ? "" : "1";
    const std::pair<const char*, std::string> wanted[] = {{"unusual", unusual},
                                                          {"curr_version", settings.Text("version")}};
    for (const auto& [key, value] : wanted) {
        char current[256] = {};
        ::GetPrivateProfileStringA("ORMVEX", key, "\x01", current, sizeof current, file.c_str());
        if (value != current) ::WritePrivateProfileStringA("ORMVEX", key, value.c_str(), file.c_str());
    }
}
