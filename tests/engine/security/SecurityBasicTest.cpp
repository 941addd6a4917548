#include <gtest/gtest.h>

#include "engine/platform/SecurityBasic.h"

#include <string>
#include <vector>

namespace kf {
namespace {

class TTestBasic : public TIBasic {
public:
    explicit TTestBasic(bool valid) : TIBasic(valid, valid ? 0 : kErrorInvalidObject) {}
};

std::vector<std::wstring> closed;

HANDLE Fake(int n) { return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(n)); }

void RecordingCloser(HANDLE* handle) {
    closed.push_back(L"closer " + std::to_wstring(reinterpret_cast<INT_PTR>(*handle)));
    *handle = nullptr;
}

void RecordingMethod(void* data, HANDLE* handle) {
    closed.push_back(static_cast<const wchar_t*>(data) + std::wstring(L" ") +
                     std::to_wstring(reinterpret_cast<INT_PTR>(*handle)));
}

TEST(BasicObject, EachNewHandleClosesTheOneHeldWithItsCloserAndTheEndClosesTheLast) {
    closed.clear();
    wchar_t data[] = L"method";
    {
        TTestBasic object(true);
        EXPECT_TRUE(object.SetHandle(Fake(1)));  // no closer yet: nothing to close it with
        EXPECT_TRUE(object.SetHandleWithCloser(Fake(2), RecordingCloser));
        EXPECT_TRUE(object.SetHandle(Fake(3)));  // the closer stays
        EXPECT_TRUE(object.SetHandleWithCloserMethod(Fake(4), RecordingMethod, data));
        EXPECT_TRUE(object.SetHandle(nullptr));
        EXPECT_TRUE(object.SetHandle(Fake(5)));
        EXPECT_EQ(object.GetHandle(), Fake(5));
    }
    EXPECT_EQ(closed, (std::vector<std::wstring>{L"closer 2", L"closer 3", L"method 4", L"method 5"}));
}

TEST(BasicObject, AnInvalidObjectTakesNoHandle) {
    closed.clear();
    {
        TTestBasic object(false);
        EXPECT_FALSE(object.SetHandleWithCloser(Fake(7), RecordingCloser));
        EXPECT_EQ(object.GetErrorCode(), kErrorInvalidObject);
        EXPECT_EQ(object.GetHandle(), nullptr);
    }
    EXPECT_TRUE(closed.empty());
}

TEST(BasicObject, ARealHandleIsClosedWithTheObject) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    {
        auto object = std::make_shared<TTestBasic>(true);
        object->SetHandleWithCloser(event, [](HANDLE* handle) { CloseHandle(*handle); });
    }
    DWORD flags = 0;
    EXPECT_FALSE(GetHandleInformation(event, &flags));
}

TEST(BasicObject, TheUserTextIsKeptInBothForms) {
    TTestBasic object(true);
    object.SetUserTextAnsi("Kf \xE4");
    EXPECT_EQ(object.GetUserText(), L"Kf \u00E4");
    object.SetUserText(L"Setup \u00FC");
    EXPECT_EQ(object.GetUserTextAnsi(), "Setup \xFC");
    EXPECT_EQ(object.GetUserText(), L"Setup \u00FC");
}

}  // namespace
}  // namespace kf
