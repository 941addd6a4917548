#include "workers/NativeAdminUndo.h"

#include "services/admin/NetworkShare.h"
#include "services/admin/ODBC.h"
#include "services/admin/ServiceControl.h"
#include "services/admin/UserGroup.h"

namespace kf {

namespace {

class TSystemAdminUndo : public INativeAdminUndo {
public:
    NET_API_STATUS DeleteUser(const std::wstring& server, const std::wstring& name) override {
        return DeleteLocalUser(server, name);
    }
    NET_API_STATUS DeleteGroup(const std::wstring& server, const std::wstring& name) override {
        return DeleteLocalGroup(server, name);
    }
    NET_API_STATUS DeleteShare(const std::wstring& server, const std::wstring& name) override {
        return DeleteNetworkShare(server, name);
    }
    DWORD StopService(SC_HANDLE service, const std::function<bool()>& stop) override {
        return StopServiceAndWait(service, stop);
    }
    DWORD RestoreServiceSetting(SC_HANDLE service, const std::vector<std::wstring>& fields) override {
        return ChangeServiceSetting(service, ServiceSettingFromFields(fields));
    }
    bool RemoveDataSource(WORD request, const std::wstring& driver, const std::wstring& attributes) override {
        return OdbcConfigDataSource(nullptr, request, driver, attributes);
    }
};

}  // namespace

INativeAdminUndo& SystemAdminUndo() {
    static TSystemAdminUndo admin;
    return admin;
}

}  // namespace kf
