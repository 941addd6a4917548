#include <gtest/gtest.h>

#include "PageFixture.h"
#include "dialogs/PagePreparation.h"
#include "dialogs/PageForm.h"
#include "ui/ComCtrls.h"

using namespace kf;
using namespace kf::test;

namespace {

using PagePreparation = PageTest;

}  // namespace

// A bound track bar whose variable holds no integer keeps its position: the
// script goes on.
TEST_F(PagePreparation, ATrackBarTakesAnIntegerValueAndIgnoresAnyOther) {
    ASSERT_NE(RegisterDialogPage(L"0", AddPageFile(L"licence.dfm")), -1);
    TPoolTemplate* page = GetDialogPage(L"0");
    auto* track = new TTrackBar(page);
    track->SetName(L"Volume");
    track->SetParent(page);
    track->SetHint(L"VOLUME");
    const struct {
        const wchar_t* Value;
        int Position;
    } cases[] = {{L"7", 7}, {L"loud", 7}, {L"", 7}, {L"3", 3}, {L"2.5", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.Value)));
        OverrideScriptVariable(L"VOLUME", c.Value, L"test");
        EXPECT_NO_THROW(PrepareDialogPage(L"0"));
        EXPECT_EQ(track->Position(), c.Position);
    }
    DeleteScriptVariable(L"VOLUME");
}
