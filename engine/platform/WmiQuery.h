#pragma once
// WMI: a connection to a computer's namespace, the objects of a query or of
// a class, and a result as a table of texts. The credentials a connection
// is given are wiped when it ends and never appear in an error text.
#include "engine/platform/WmiText.h"

#include <wbemcli.h>
#include <wrl/client.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kf {

// One object of a result.
class IWmiObject {
public:
    virtual ~IWmiObject() = default;
    // The property's value; raises when the object has no such property.
    virtual void Get(std::wstring_view property, TVariant& value) const = 0;
    // Its properties (no system ones) in the order its property set lists them.
    virtual void EachProperty(
        const std::function<void(std::wstring_view name, const VARIANT& value, long cimType)>& visit) const = 0;
};

using TWmiVisit = std::function<void(const IWmiObject&)>;

// A namespace's objects; raises EOleSysError when a query fails.
class IWmiService {
public:
    virtual ~IWmiService() = default;
    virtual void ExecQuery(std::wstring_view wql, const TWmiVisit& visit) = 0;
    // The instances of the class itself, without those of derived classes.
    virtual void InstancesOf(std::wstring_view className, const TWmiVisit& visit) = 0;
};

// A connection to Namespace on Computer (empty: this computer) as User with
// Password (both empty: the caller's own account; User may be
// "DOMAIN\name"). Raises EOleSysError when it is refused. The calling thread
// must have COM.
class TWmiConnection {
public:
    TWmiConnection(const std::wstring& computer, const std::wstring& space, const std::wstring& user,
                   const std::wstring& password, long flags = 0);
    ~TWmiConnection();
    TWmiConnection(const TWmiConnection&) = delete;
    TWmiConnection& operator=(const TWmiConnection&) = delete;
    IWbemServices* Services() const { return services_.Get(); }

private:
    struct TIdentity;
    std::unique_ptr<TIdentity> identity_;  // kept while the proxy may use it
    Microsoft::WRL::ComPtr<IWbemServices> services_;
};

std::unique_ptr<IWmiService> ConnectWmi(const std::wstring& computer, const std::wstring& space,
                                        const std::wstring& user, const std::wstring& password);
// This computer's "root\cimv2".
std::unique_ptr<IWmiService> OpenLocalWmi();

// WMI's own text for its codes, the system's for the others.
std::wstring WmiErrorText(HRESULT result);

// Row 0: "Instance" and the property names of the first object; row i: i
// and the value texts of the i-th object, each under its name's column (a
// name the header lacks adds a column, every row as wide as the header).
using T2DimStrArray = std::vector<std::vector<std::wstring>>;

// Runs Query on Service: a text that begins with "SELECT" (that case) as a
// WQL query, any other as a class name. Count := the number of objects; the
// result is the number of properties of the last object, 0 for none, -1
// for an error, whose text goes to ErrorText.
int WmiQueryTable(IWmiService& service, const std::wstring& query, T2DimStrArray& table, int& count,
                  std::wstring& errorText);
int WmiQueryTable(const std::wstring& computer, const std::wstring& space, const std::wstring& user,
                  const std::wstring& password, const std::wstring& query, T2DimStrArray& table, int& count,
                  std::wstring& errorText);
// The first header column from 1 named Name (case counts); 0 when none.
size_t WmiColumnIndex(const T2DimStrArray& table, std::wstring_view name);
// Row 1's cell of that column; empty when there is none.
std::wstring WmiFirstRowValue(const T2DimStrArray& table, std::wstring_view name);

// Manufacturer and product of the base board, joined by a blank; empty
// when WMI does not give exactly one. Service replaces this computer's WMI.
std::wstring GetBaseBoardName(IWmiService* service = nullptr);

}  // namespace kf
