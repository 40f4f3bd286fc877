#include "support/service_state.h"

#include "foundation/unique_handle.h"

namespace testing_support {

SERVICE_STATUS_PROCESS ServiceProcessStatus(const std::string& name) {
    UniqueServiceHandle manager(::OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    UniqueServiceHandle service(manager ? ::OpenServiceA(manager.get(), name.c_str(), SERVICE_QUERY_STATUS) : nullptr);
    SERVICE_STATUS_PROCESS status{};
    DWORD needed = 0;
    if (!service || !::QueryServiceStatusEx(service.get(), SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                                            sizeof status, &needed))
        return SERVICE_STATUS_PROCESS{};
    return status;
}

DWORD ServiceState(const std::string& name) { return ServiceProcessStatus(name).dwCurrentState; }

}  // namespace testing_support
