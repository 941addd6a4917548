#include "engine/core/EngineError.h"
#include "engine/core/TextDigest.h"
#include "engine/platform/HardwareId.h"

#include <gtest/gtest.h>

#include <map>
#include <oleauto.h>

using namespace kf;

namespace {

// Objects per query; each object maps property names to texts (a missing
// name raises, a name mapped to nullptr is a null value).
using TFakeObject = std::map<std::wstring, const wchar_t*>;

class TFakeWmi : public IWmiService {
public:
    void ExecQuery(std::wstring_view wql, const std::function<void(const IWmiObject&)>& visit) override {
        for (const TFakeObject& object : rows[std::wstring(wql)]) visit(TObject(object));
    }
    void InstancesOf(std::wstring_view, const TWmiVisit&) override { throw EEngineError(L"Not a query"); }
    std::map<std::wstring, std::vector<TFakeObject>> rows;

private:
    class TObject : public IWmiObject {
    public:
        explicit TObject(const TFakeObject& values) : values_(values) {}
        void Get(std::wstring_view property, TVariant& value) const override {
            auto found = values_.find(std::wstring(property));
            if (found == values_.end()) throw EEngineError(L"Not found");
            value.Get().vt = found->second ? VT_BSTR : VT_NULL;
            if (found->second) value.Get().bstrVal = SysAllocString(found->second);
        }
        void EachProperty(const std::function<void(std::wstring_view, const VARIANT&, long)>&) const override {}

    private:
        const TFakeObject& values_;
    };
};

TFakeWmi MachineWithTwoProcessors() {
    TFakeWmi wmi;
    wmi.rows[L"SELECT * FROM Win32_Processor"] = {
        {{L"Description", L"D1"}, {L"Manufacturer", L"M1"}, {L"Name", L"N\u00e91"}, {L"ProcessorId", L"P1"},
         {L"UniqueId", nullptr}},
        {{L"Description", L"D2"}, {L"Manufacturer", L"M2"}, {L"Name", L"N2"}, {L"ProcessorId", L"P2"},
         {L"UniqueId", L"U2"}},
    };
    wmi.rows[L"SELECT * FROM Win32_BaseBoard"] = {
        {{L"SerialNumber", L"S"}, {L"Manufacturer", L"B"}, {L"Product", L"P"}, {L"Model", L"M"}}};
    return wmi;
}

}  // namespace

TEST(HardwareId, CollectsChosenClassesInTheirOrder) {
    TFakeWmi wmi = MachineWithTwoProcessors();
    THardwareId id(true, true, false, false, &wmi);
    EXPECT_EQ(id.IdentifierText(), "SBPMD1M1N\xe9" "1P1D2M2N2P2U2");
    // The non-ASCII letter hashes as "?".
    EXPECT_EQ(id.GetIdHash(), Md5HexOfText(L"SBPMD1M1N?1P1D2M2N2P2U2"));
    EXPECT_EQ(id.GetIdHash(), L"17d5082ba871461e421c718cfc53d3a0");

    THardwareId boardOnly(true, false, false, false, &wmi);
    EXPECT_EQ(boardOnly.IdentifierText(), "SBPM");
    THardwareId none(false, false, false, false, &wmi);
    EXPECT_EQ(none.GetIdHash(), L"d41d8cd98f00b204e9800998ecf8427e") << "the digest of the empty text";
}

TEST(HardwareId, AMissingPropertyRaises) {
    TFakeWmi wmi;
    wmi.rows[L"SELECT * FROM Win32_BIOS"] = {{{L"Description", L"only this"}}};
    EXPECT_THROW(THardwareId(false, false, true, false, &wmi), EEngineError);
}

TEST(HardwareId, TheSystemGivesAStableIdentifier) {
    // Wine's BIOS class lacks two of the properties, so the BIOS stays out here.
    std::wstring first = THardwareId(true, true, false, true).GetIdHash();
    EXPECT_EQ(THardwareId(true, true, false, true).GetIdHash(), first);
    EXPECT_NE(THardwareId(true, false, false, true).GetIdHash(), first);
    EXPECT_EQ(first.size(), 32u);
}

TEST(WmiText, ValuesAndArrays) {
    TVariant text;
    text.Get().vt = VT_BSTR;
    text.Get().bstrVal = SysAllocString(L"abc");
    EXPECT_EQ(WmiValueToText(text.Get()), "abc");
    EXPECT_EQ(WmiArrayToText(text.Get()), "[abc]");

    TVariant null;
    null.Get().vt = VT_NULL;
    EXPECT_EQ(WmiValueToText(null.Get()), "");

    TVariant strings;
    strings.Get().vt = VT_ARRAY | VT_BSTR;
    strings.Get().parray = SafeArrayCreateVector(VT_BSTR, 0, 2);
    for (LONG i = 0; i < 2; ++i) SafeArrayPutElement(strings.Get().parray, &i, SysAllocString(i ? L"b" : L"a"));
    EXPECT_EQ(WmiValueToText(strings.Get()), "[a|b]");

    TVariant empty;
    empty.Get().vt = VT_ARRAY | VT_I4;
    empty.Get().parray = SafeArrayCreateVector(VT_I4, 0, 0);
    EXPECT_EQ(WmiValueToText(empty.Get()), "[]");

    TVariant numbers;
    numbers.Get().vt = VT_ARRAY | VT_VARIANT;
    numbers.Get().parray = SafeArrayCreateVector(VT_VARIANT, 0, 3);
    VARIANT element;
    element.vt = VT_I4, element.lVal = -7;
    LONG index = 0;
    SafeArrayPutElement(numbers.Get().parray, &index, &element);
    element.vt = VT_R8, element.dblVal = 1.5, index = 1;
    SafeArrayPutElement(numbers.Get().parray, &index, &element);
    element.vt = VT_UI1, element.bVal = 'Z', index = 2;
    SafeArrayPutElement(numbers.Get().parray, &index, &element);
    EXPECT_EQ(WmiValueToText(numbers.Get()), "[-7|1.5|Z]");
}
