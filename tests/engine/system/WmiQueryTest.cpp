// WMI result tables over a fake service, their value texts, and the
// queries of this computer's WMI under the system the tests run on.
#include "engine/core/EngineError.h"
#include "engine/core/Text.h"
#include "engine/platform/ComInit.h"
#include "engine/platform/OleError.h"
#include "engine/platform/WmiQuery.h"

#include <gtest/gtest.h>

#include <map>

namespace kf {
namespace {

struct TFakeProperty {
    std::wstring Name;
    long CimType;
    std::function<void(VARIANT&)> Fill;  // null: a null value
};
using TFakeObject = std::vector<TFakeProperty>;

TFakeProperty Text(const wchar_t* name, const wchar_t* value) {
    return {name, CIM_STRING, [value](VARIANT& v) { v.vt = VT_BSTR, v.bstrVal = SysAllocString(value); }};
}

TFakeProperty Number(const wchar_t* name, long value) {
    return {name, CIM_UINT32, [value](VARIANT& v) { v.vt = VT_I4, v.lVal = value; }};
}

class TFakeWmi : public IWmiService {
public:
    std::map<std::wstring, std::vector<TFakeObject>> Queries, Classes;
    std::vector<std::wstring> Asked;  // "query: ..." or "class: ..."

    void ExecQuery(std::wstring_view wql, const TWmiVisit& visit) override {
        Run(L"query: ", Queries, wql, visit);
    }
    void InstancesOf(std::wstring_view className, const TWmiVisit& visit) override {
        Run(L"class: ", Classes, className, visit);
    }

private:
    class TObject : public IWmiObject {
    public:
        explicit TObject(const TFakeObject& properties) : properties_(properties) {}
        void Get(std::wstring_view name, TVariant& value) const override {
            for (const TFakeProperty& p : properties_)
                if (p.Name == name && p.Fill) p.Fill(value.Get());
        }
        void EachProperty(const std::function<void(std::wstring_view, const VARIANT&, long)>& visit) const override {
            for (const TFakeProperty& p : properties_) {
                TVariant value;
                value.Get().vt = VT_NULL;
                if (p.Fill) p.Fill(value.Get());
                visit(p.Name, value.Get(), p.CimType);
            }
        }

    private:
        const TFakeObject& properties_;
    };

    void Run(const std::wstring& kind, std::map<std::wstring, std::vector<TFakeObject>>& results,
             std::wstring_view name, const TWmiVisit& visit) {
        Asked.push_back(kind + std::wstring(name));
        auto found = results.find(std::wstring(name));
        if (found == results.end()) throw EOleSysError(WBEM_E_INVALID_CLASS);
        for (const TFakeObject& object : found->second) visit(TObject(object));
    }
};

TEST(WmiQuery, TableOfInstancesWithTheirValueTexts) {
    TFakeWmi wmi;
    TFakeProperty sizes{L"Sizes", CIM_UINT32 | CIM_FLAG_ARRAY, [](VARIANT& v) {
                            v.vt = VT_ARRAY | VT_I4;
                            v.parray = SafeArrayCreateVector(VT_I4, 0, 3);
                            for (LONG i = 0; i < 3; ++i) {
                                LONG element = (i + 1) * 10;
                                SafeArrayPutElement(v.parray, &i, &element);
                            }
                        }};
    TFakeProperty empty{L"Empty", CIM_STRING, nullptr};
    // The second disk lists its properties in another order and has one
    // more: each value lands under its own name, and the header grows.
    wmi.Queries[L"SELECT * FROM Disk"] = {
        {Text(L"Name", L"first"), Number(L"Index", 0), sizes, empty},
        {Number(L"Index", 1), Text(L"Name", L"second"), Text(L"Extra", L"x"), sizes, empty},
    };
    T2DimStrArray table;
    int count = -1;
    std::wstring error = L"stale";
    EXPECT_EQ(WmiQueryTable(wmi, L"SELECT * FROM Disk", table, count, error), 5) << "the last object's properties";
    EXPECT_EQ(count, 2);
    EXPECT_EQ(error, L"");
    const T2DimStrArray expected = {
        {L"Instance", L"Name", L"Index", L"Sizes", L"Empty", L"Extra"},
        {L"1", L"first", L"0", L"10|20|30", L"NULL", L""},
        {L"2", L"second", L"1", L"10|20|30", L"NULL", L"x"},
    };
    EXPECT_EQ(table, expected);
    EXPECT_EQ(WmiColumnIndex(table, L"Index"), 2u);
    EXPECT_EQ(WmiColumnIndex(table, L"index"), 0u) << "names compare with case";
    EXPECT_EQ(WmiColumnIndex(table, L"Instance"), 0u) << "the header's first column is no property";
    EXPECT_EQ(WmiFirstRowValue(table, L"Name"), L"first");
    EXPECT_EQ(WmiFirstRowValue(table, L"Missing"), L"");
}

// Only a text that begins with "SELECT" in capitals is a query; anything
// else names a class, and an error leaves an empty table and its text.
TEST(WmiQuery, QueriesAndClassNames) {
    TFakeWmi wmi;
    wmi.Classes[L"Win32_BaseBoard"] = {{Text(L"Product", L"Board")}};
    wmi.Queries[L"SELECT * FROM None"] = {};
    T2DimStrArray table;
    int count = 0;
    std::wstring error;
    EXPECT_EQ(WmiQueryTable(wmi, L"Win32_BaseBoard", table, count, error), 1);
    EXPECT_EQ(WmiQueryTable(wmi, L"SELECT * FROM None", table, count, error), 0);
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(count, 0);
    EXPECT_EQ(WmiQueryTable(wmi, L"select * from Win32_BaseBoard", table, count, error), -1);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error, Trim(error));
    EXPECT_EQ(wmi.Asked, (std::vector<std::wstring>{L"class: Win32_BaseBoard", L"query: SELECT * FROM None",
                                                    L"class: select * from Win32_BaseBoard"}));
}

TEST(WmiQuery, BaseBoardNameNeedsExactlyOneBoard) {
    const TFakeObject board = {Text(L"Manufacturer", L"Contoso"), Text(L"Product", L"Surface Board")};
    const TFakeObject bare = {Text(L"Product", L"Board")};
    const std::wstring query = L"SELECT Manufacturer, Product FROM Win32_BaseBoard";
    struct TCase {
        std::vector<TFakeObject> Boards;
        std::wstring Name;
    };
    for (const TCase& c : std::vector<TCase>{{{board}, L"Contoso Surface Board"},
                                             {{}, L""},
                                             {{board, board}, L""},
                                             {{bare}, L""}}) {
        TFakeWmi wmi;
        wmi.Queries[query] = c.Boards;
        EXPECT_EQ(GetBaseBoardName(&wmi), c.Name) << c.Boards.size() << " boards";
    }
    TFakeWmi failing;
    EXPECT_EQ(GetBaseBoardName(&failing), L"");
}

TEST(WmiQuery, ValueTextsByCimType) {
    struct TCase {
        long CimType;
        std::function<void(VARIANT&)> Fill;
        std::wstring Text;
    };
    auto i4 = [](long n) { return [n](VARIANT& v) { v.vt = VT_I4, v.lVal = n; }; };
    auto bstr = [](const wchar_t* t) { return [t](VARIANT& v) { v.vt = VT_BSTR, v.bstrVal = SysAllocString(t); }; };
    const TCase cases[] = {
        {CIM_SINT32, i4(-5), L"-5"},
        {CIM_UINT8, [](VARIANT& v) { v.vt = VT_UI1, v.bVal = 200; }, L"200"},
        {CIM_UINT64, bstr(L"18446744073709551615"), L"18446744073709551615"},
        {CIM_STRING, bstr(L"text"), L"text"},
        {CIM_REAL64, [](VARIANT& v) { v.vt = VT_R8, v.dblVal = 2.5; }, L"2.5"},
        {CIM_BOOLEAN, [](VARIANT& v) { v.vt = VT_BOOL, v.boolVal = VARIANT_TRUE; }, L"True"},
        {CIM_BOOLEAN, [](VARIANT& v) { v.vt = VT_BOOL, v.boolVal = VARIANT_FALSE; }, L"False"},
        {CIM_OBJECT, [](VARIANT& v) { v.vt = VT_UNKNOWN, v.punkVal = nullptr; }, L"<CIM Object>"},
        {CIM_DATETIME, bstr(L"20260101000000.000000+000"), L"20260101000000.000000+000"},
        {CIM_CHAR16, [](VARIANT& v) { v.vt = VT_I2, v.iVal = 65; }, L"<16-bit character>"},
        {CIM_EMPTY, i4(1), L""},
        {CIM_STRING, [](VARIANT& v) { v.vt = VT_NULL; }, L"NULL"},
    };
    for (const TCase& c : cases) {
        TVariant value;
        c.Fill(value.Get());
        EXPECT_EQ(WmiValueText(value.Get(), c.CimType), c.Text) << "CIM type " << c.CimType;
    }
}

TEST(WmiQuery, ThisComputersBaseBoard) {
    TComInit com;
    T2DimStrArray table;
    int count = 0;
    std::wstring error;
    ASSERT_GT(WmiQueryTable(L"", L"root\\CIMV2", L"", L"", L"Win32_BaseBoard", table, count, error), 1) << error;
    EXPECT_EQ(count, 1);
    std::wstring name = GetBaseBoardName();
    EXPECT_EQ(name, WmiFirstRowValue(table, L"Manufacturer") + L" " + WmiFirstRowValue(table, L"Product"));
    EXPECT_NE(name, L" ");

    EXPECT_EQ(WmiQueryTable(L"", L"root\\CIMV2", L"", L"", L"select * from Win32_BaseBoard", table, count, error), -1);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(WmiQueryTable(L"", L"root\\NoSuchSpace", L"", L"", L"Win32_BaseBoard", table, count, error), -1);
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace kf
