// The fonts the real panel's dialogs hold: every title line in the title font and
// every text the dialog names in the body font, both "微软雅黑" at the size the
// screen's width gives. Read inside the panel by a probe, since a font handle means
// something only in the process that made it (the menu probe reads them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <vector>

#include "panel_driver.h"
#include "resources/panel/resource.h"
#include "support/test_support.h"

using namespace panel_testing;
using testing_support::WaitFor;

namespace {
constexpr auto kDialogLimit = 15s;
constexpr auto kProbeLimit = 10s;
constexpr char kFontFile[] = "C:\\panel_fonts.txt";
const wchar_t kFace[] = L"微软雅黑";
// Up to this screen width the fonts have fixed sizes, in tenths of a point.
const int kFixedFontScreenWidth = 1920;
const int kBodyTenths = 94, kTitleTenths = 122;

struct HeldFont {
    std::wstring face;
    int height = 0;
};

struct FontReport {
    int screenWidth = 0;
    int dpi = 0;
    std::map<int, HeldFont> controls;  // of the one dialog asked for, by control id
};

std::wstring FromUtf8(const std::string& bytes) {
    int size = ::MultiByteToWideChar(CP_UTF8, 0, bytes.c_str(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, bytes.c_str(), static_cast<int>(bytes.size()), wide.data(), size);
    return wide;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    for (size_t start = 0;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

// Loads the probe into the panel and keeps what it wrote about `dialog`.
FontReport ReadFonts(PanelScene& scene, HWND dialog) {
    FontReport report;
    const std::string probe = scene.Folder() + "menu_probe.dll";
    ::DeleteFileA(kFontFile);
    if (!::CopyFileA((testing_support::TestProgramFolder() + "menu_probe.dll").c_str(), probe.c_str(), FALSE))
        return report;
    if (!testing_support::LoadIntoProcess(scene.ProcessId(), probe)) return report;
    if (!WaitFor([] { return testing_support::FileExists(kFontFile); }, kProbeLimit)) return report;
    const std::string all = testing_support::ReadFileText(kFontFile);
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        const std::vector<std::string> fields = Fields(all.substr(start, end - start));
        start = end + 1;
        if (fields.size() == 3 && fields[0] == "screen") {
            report.screenWidth = std::atoi(fields[1].c_str());
            report.dpi = std::atoi(fields[2].c_str());
        } else if (fields.size() == 5 && std::strtoull(fields[0].c_str(), nullptr, 10) ==
                                             reinterpret_cast<ULONG_PTR>(dialog)) {
            report.controls[std::atoi(fields[1].c_str())] = HeldFont{FromUtf8(fields[2]), std::atoi(fields[3].c_str())};
        }
    }
    return report;
}

// Pixel height of a font of `tenths` tenths of a point at `dpi`, as the framework
// makes point fonts (negative: the character height without internal leading).
int PointFontHeight(int tenths, int dpi) { return -::MulDiv(tenths, dpi, 720); }

// Each way to a dialog starts from a fresh panel; the dialog once it is open.
HWND OpenInformation(PanelScene& scene) {
    EXPECT_TRUE(scene.Engine().WriteSettings("[standin]\r\nversion=1.1.0\r\nouterurl=http://203.0.113.7:6689\r\n"));
    EXPECT_TRUE(scene.Engine().Start());
    scene.Start();
    return WaitDialogWithText(scene.ProcessId(), L"Orm·防入侵集群系统 - 基本信息", kDialogLimit);
}

HWND OpenFromMenu(PanelScene& scene, MenuEntry entry, const wchar_t* text) {
    StartEngineAndResidentPanel(scene, "[standin]\r\nport=6689\r\n");
    if (!ChooseTrayEntry(scene, entry)) return nullptr;
    return WaitDialogWithText(scene.ProcessId(), text, kDialogLimit);
}
}  // namespace

struct FontCase {
    const char* name;
    HWND (*open)(PanelScene&);
    std::vector<int> bodyControls;
};

void PrintTo(const FontCase& c, std::ostream* out) { *out << c.name; }

class PanelDialogFonts : public ::testing::TestWithParam<FontCase> {};

TEST_P(PanelDialogFonts, TitleAndTextsHoldThePanelsFonts) {
    const FontCase& c = GetParam();
    PanelScene scene;
    HWND dialog = c.open(scene);
    ASSERT_NE(dialog, nullptr) << "the dialog did not open";
    const FontReport report = ReadFonts(scene, dialog);
    ASSERT_GT(report.dpi, 0) << "the probe did not report";
    ASSERT_LE(report.screenWidth, kFixedFontScreenWidth) << "the sizes below are those of a narrower screen";
    ASSERT_FALSE(report.controls.empty()) << "the probe found no controls of the dialog";

    auto expect = [&](int id, int tenths, const char* role) {
        auto found = report.controls.find(id);
        ASSERT_NE(found, report.controls.end()) << role << " " << id << " missing";
        EXPECT_EQ(found->second.face, kFace) << role << " " << id;
        EXPECT_EQ(found->second.height, PointFontHeight(tenths, report.dpi)) << role << " " << id;
    };
    expect(IDC_TITLE, kTitleTenths, "title line");
    for (int id : c.bodyControls) expect(id, kBodyTenths, "text");
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, PanelDialogFonts,
    ::testing::Values(
        FontCase{"information", OpenInformation, {IDC_VERSION, IDC_LOCAL_URL, IDC_OUTER_URL, IDC_INSTALL_FOLDER}},
        FontCase{"message",
                 [](PanelScene& scene) { return OpenFromMenu(scene, kTurnOn, L"系统开启成功"); },
                 {IDC_MESSAGE_TEXT}},
        FontCase{"quit", [](PanelScene& scene) { return OpenFromMenu(scene, kQuit, L"退出托盘确认"); },
                 {IDC_CHECK_LABEL}},
        FontCase{"change_port",
                 [](PanelScene& scene) { return OpenFromMenu(scene, kChangePort, L"Orm·防入侵集群系统 - 更改端口"); },
                 {IDC_PORT_EDIT}},
        FontCase{"access_settings",
                 [](PanelScene& scene) { return OpenFromMenu(scene, kAccess, L"Orm·防入侵集群系统 - 访问设置"); },
                 {IDC_LOCAL_URL, IDC_OUTER_URL, IDC_ONLY_LOCAL}},
        FontCase{"authorization_code",
                 [](PanelScene& scene) {
                     return OpenFromMenu(scene, kAddAdmin, L"Orm·防入侵集群系统 - 该操作需要验证授权码");
                 },
                 {IDC_AUTH_CODE}}),
    [](const auto& info) { return std::string(info.param.name); });
