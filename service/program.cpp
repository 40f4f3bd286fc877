#include "service/program.h"

#include <windows.h>

#include <cstdio>

#include "foundation/product.h"
#include "foundation/text.h"
#include "service/my_service.h"
#include "service/service_log.h"
#include "service/watchdog.h"

namespace {

constexpr UINT kBannerString = 1;
constexpr int kBannerSize = 256;

// The one worker and the one service object of the process; the worker outlives the
// service object, whose entry points reach it through a process-wide pointer.
CThread Worker;
CMyService Service(kWatchdogServiceName, Worker);

}  // namespace

int ServiceProgramMain(int argc, char** argv) {
    CreateServiceLogFolder();
    // There is no framework to initialise; the banner comes from the resources.
    char banner[kBannerSize] = {};
    ::LoadStringA(::GetModuleHandleA(nullptr), kBannerString, banner, kBannerSize);
    std::printf("%s\n", banner);
    // No switch: run as the service, which returns once the service has stopped.
    if (!Service.HandleCommandLine(argc, argv)) Service.RunAsService();
    std::printf("%s\n", ToGbk(L"执行完毕").c_str());
    std::fflush(stdout);
    return static_cast<int>(Service.ExitCode());
}
