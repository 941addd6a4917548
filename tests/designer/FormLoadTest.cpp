#include <gtest/gtest.h>

#include "PageProbes.h"
#include "TestPaths.h"
#include "engine/core/Text.h"
#include "tests/engine/TestFiles.h"
#include "ui/FormText.h"
#include "ui/UiError.h"

using namespace kf;
using namespace kf::probe;
using kf::test::Fixture;
using kf::test::TempDir;
using kf::test::WriteBytes;

namespace {

std::span<const uint8_t> Bytes(const std::string& data) {
    return {reinterpret_cast<const uint8_t*>(data.data()), data.size()};
}

// A form file with the 16-bit resource header around the stream of Text.
std::string FormFile(std::wstring_view text) {
    return std::string("\xFF\x0A\x00PAGE\x00\x30\x10\x00\x00\x00\x00", 14) + ObjectTextToBinary(text);
}

std::wstring WindowText(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

RECT BoundsInParent(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// A page whose designer refuses every read error and keeps the messages.
class RefusingPage : public TProbePage {
public:
    RefusingPage() : TProbePage(nullptr) { designer->OnReadError = TReaderError::Bind<&RefusingPage::Refuse>(this); }
    void Refuse(TReader*, const std::wstring& message, bool& handled) {
        messages.push_back(message);
        handled = false;
    }
    std::vector<std::wstring> messages;
};

}  // namespace

TEST(FormLoad, PageFileBecomesLiveWindows) {
    RegisterPageProbes();
    for (const wchar_t* file : {L"welcome.dfm", L"welcome32.dfm"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(file)));
        TProbePage page(nullptr);
        page.designer->LoadFormFromFile(Fixture(file), false);
        page.Show();
        HWND form = page.Handle();
        EXPECT_EQ(page.Name(), L"WelcomePage");
        EXPECT_EQ(WindowText(form), L"Welcome to the Demo setup");
        RECT client;
        GetClientRect(form, &client);
        EXPECT_EQ(client.right, 462);
        EXPECT_EQ(client.bottom, 181);
        EXPECT_TRUE(GetWindowLongPtrW(form, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
        EXPECT_EQ(page.Font().Name(), L"MS Sans Serif");

        struct Expected {
            const wchar_t* Name;
            const wchar_t* Text;
            RECT Bounds;
            int Tag;
            const wchar_t* Hint;
            const wchar_t* Parent;
        } expected[] = {
            {L"Banner", L"", {0, 0, 462, 60}, 7, L"banner", nullptr},
            {L"Logo", L"Logo", {8, 10, 108, 50}, 0, L"", L"Banner"},
            {L"TargetEdit", L"C:\\Program Files\\Demo", {16, 80, 316, 101}, 100, L"TargetDir", nullptr},
            {L"NextButton", L"&Next >", {296, 144, 371, 169}, 1, L"next", nullptr},
            {L"CancelButton", L"Cancel", {376, 144, 451, 169}, 3, L"", nullptr},
        };
        for (const Expected& e : expected) {
            auto* control = dynamic_cast<TWinControl*>(page.FindComponent(e.Name));
            ASSERT_NE(control, nullptr) << testing::PrintToString(std::wstring(e.Name));
            EXPECT_EQ(control->Owner(), &page);
            HWND window = control->Handle();
            EXPECT_EQ(TWinControl::FindControl(window), control);
            EXPECT_EQ(WindowText(window), e.Text);
            RECT r = BoundsInParent(window);
            EXPECT_TRUE(EqualRect(&r, &e.Bounds)) << testing::PrintToString(std::wstring(e.Name));
            EXPECT_EQ(control->Tag(), e.Tag);
            EXPECT_EQ(control->Hint(), e.Hint);
            HWND parent = e.Parent ? dynamic_cast<TWinControl*>(page.FindComponent(e.Parent))->Handle() : form;
            EXPECT_EQ(GetParent(window), parent);
            EXPECT_TRUE(IsWindowVisible(window));
        }
        // The handler named in the file runs for a real click.
        auto* next = dynamic_cast<TWinControl*>(page.FindComponent(L"NextButton"));
        SendMessageW(next->Handle(), BM_CLICK, 0, 0);
        EXPECT_EQ(page.clicked, std::vector<TObject*>{next});
    }
}

TEST(FormLoad, ResourceHeaderForms) {
    auto head = [](std::initializer_list<int> bytes, size_t padTo = 0) {
        std::string s;
        for (int b : bytes) s.push_back(static_cast<char>(b));
        s.resize(std::max(s.size(), padTo), '\0');
        return s;
    };
    std::string entry32 = head({0, 0, 0, 0, 0x20, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0}, 32);
    std::string rcdata = entry32 + head({9, 9, 9, 9, 0x30, 0, 0, 0, 0xFF, 0xFF, 0x0A, 0}, 0x50);
    std::string icon = entry32 + head({0, 0, 0, 0, 0x30, 0, 0, 0, 0xFF, 0xFF, 0x03, 0}, 0x50);
    std::string longName = "\xFF\x0A" + std::string(1, '\0') + std::string(251, 'N') + std::string(1, '\0');
    std::string tooLong = "\xFF\x0A" + std::string(1, '\0') + std::string(252, 'N') + std::string(1, '\0');
    struct Case {
        std::string Head;
        long long Offset;  // -1: refused
    } cases[] = {
        {head({0xFF, 0x0A, 0, 'P', 'A', 'G', 'E', 0, 0x30, 0x10, 1, 0, 0, 0}), 14},
        {head({0xFF, 0x0A, 0, 0, 0x30, 0x10, 1, 0, 0, 0}), 10},
        {rcdata, 32 + 0x30},      // DataSize is not checked
        {icon, -1},               // not an RCDATA resource given by ordinal
        {entry32, -1},            // 32 bytes are judged by the 16-bit form only
        {std::string("TPF0\x06TProbe", 11), -1},
        {head({0xFF, 0x0B, 0, 'P', 0}), -1},
        {longName, 3 + 252 + 6},  // the name ends at byte 255
        {tooLong, -1},            // ... but not beyond
        {"", -1},
    };
    for (const Case& c : cases) {
        auto bytes = Bytes(c.Head);
        if (c.Offset >= 0) {
            EXPECT_EQ(static_cast<long long>(ComponentStreamOffset(bytes)), c.Offset);
        } else {
            try {
                ComponentStreamOffset(bytes);
                ADD_FAILURE() << "accepted a header of " << c.Head.size() << " bytes";
            } catch (const EReadError& e) {
                EXPECT_EQ(e.Message(), InvalidStreamFormat);
            }
        }
    }
}

TEST(FormLoad, ClashingNamesAreRepaired) {
    struct Case {
        const wchar_t* Requested;
        const wchar_t* Result;
    } cases[] = {
        {L"Free", L"Free"},
        {L"Designer", L"ProbeButton2"},
        {L"DESIGNER", L"ProbeButton2"},
        {L"timerwin11", L"ProbeButton2"},
        {L"shellResources", L"ProbeButton2"},
        {L"1bad", L""},
        {L"", L""},
    };
    for (const Case& c : cases) {
        TProbePage page(nullptr);
        for (const wchar_t* name : {L"TimerWin11", L"ShellResources"}) (new TComponent(&page))->SetName(name);
        auto* button = new TProbeButton(&page);
        RepairComponentName(*button, c.Requested);
        EXPECT_EQ(button->Name(), c.Result) << testing::PrintToString(std::wstring(c.Requested));
    }
    TProbePage page(nullptr);
    auto* first = new TProbeButton(&page);
    auto* second = new TProbeButton(&page);
    RepairComponentName(*first, L"Designer");
    RepairComponentName(*second, L"Designer");
    EXPECT_EQ(second->Name(), L"ProbeButton3");
}

TEST(FormLoad, RepairReachesOwnedComponentsOnlyForANamedComponent) {
    TProbePage page(nullptr);
    auto* holder = new TProbePanel(&page);
    auto* inner = new TComponent(holder);
    inner->SetName(L"Inner");
    RepairComponentName(*holder, L"");
    EXPECT_EQ(holder->Name(), L"");
    EXPECT_EQ(inner->Name(), L"Inner");
    RepairComponentName(*holder, L"Box");
    EXPECT_EQ(holder->Name(), L"Box");
    EXPECT_EQ(inner->Name(), L"Box");  // owned components get the same name, unique among their owner's
}

TEST(FormLoad, LenientByDefaultStrictWithAHandler) {
    RegisterPageProbes();
    TempDir dir;
    std::wstring path = dir / L"page.dfm";
    WriteBytes(path, FormFile(L"object P: TForm Frobnicate = 1 object X: TNoSuch end "
                              L"object Designer: TProbeButton end object Ok: TProbeButton end end"));
    TProbePage lenient(nullptr);
    lenient.designer->LoadFormFromFile(path, false);
    EXPECT_NE(lenient.FindComponent(L"Ok"), nullptr);
    EXPECT_NE(dynamic_cast<TProbeButton*>(lenient.FindComponent(L"ProbeButton2")), nullptr);
    EXPECT_EQ(lenient.FindComponent(L"Designer"), lenient.designer);

    RefusingPage strict;
    EXPECT_THROW(strict.designer->LoadFormFromFile(path, false), EReadError);
    EXPECT_EQ(strict.messages, std::vector<std::wstring>{L"Error reading P.Frobnicate: Property Frobnicate does not exist"});
}

TEST(FormLoad, DamagedFilesLeaveTheFormAsItWas) {
    RegisterPageProbes();
    TempDir dir;
    std::string good = FormFile(L"object P: TForm Caption = 'x' object Ok: TProbeButton end end");
    struct Case {
        std::string Data;
        const wchar_t* Message;
    } cases[] = {
        {good.substr(0, good.size() - 3), InvalidStreamFormat},
        {good.substr(14), InvalidStreamFormat},  // no header
        {std::string("\xFF\x0A\x00P\x00\x30\x10\x00\x00\x00\x00", 11) + "TPF1", InvalidStreamFormat},
        {std::string("\xFF\x0A\x00P\x00\x30\x10\x00\x00\x00\x00", 11) + "TPF0\x06TProbe\x01P\x01X\x0C\xFF\xFF\xFF\x7F",
         InvalidStreamFormat},
    };
    for (const Case& c : cases) {
        std::wstring path = dir / L"bad.dfm";
        WriteBytes(path, c.Data);
        TProbePage page(nullptr);
        page.SetName(L"Before");
        try {
            page.designer->LoadFormFromFile(path, false);
            ADD_FAILURE() << "loaded a damaged file";
        } catch (const EReadError& e) {
            EXPECT_TRUE(e.Message().starts_with(c.Message)) << WideToUtf8(e.Message());
        }
        EXPECT_EQ(page.ComponentCount(), 1);
        EXPECT_EQ(page.Name(), L"Before");
    }
    TProbePage page(nullptr);
    try {
        page.designer->LoadFormFromFile(dir / L"missing.dfm", false);
        FAIL() << "no error for a missing file";
    } catch (const EReadError& e) {
        EXPECT_TRUE(e.Message().starts_with(L"Cannot open file \"")) << testing::PrintToString(e.Message());
    }
}

TEST(FormLoad, PagesFromOneFileGetDistinctNamesAndTextFormLoadsToo) {
    RegisterPageProbes();
    TempDir dir;
    std::wstring text = L"object Same: TForm\r\n  object Ok: TProbeButton\r\n    Tag = 5\r\n  end\r\nend\r\n";
    WriteBytes(dir / L"page.dfm", FormFile(text));
    WriteBytes(dir / L"page.txt", "\xEF\xBB\xBF" + WideToUtf8(text));
    TProbePage first(nullptr), second(nullptr), third(nullptr);
    first.designer->LoadFormFromFile(dir / L"page.dfm", false);
    second.designer->LoadFormFromFile(dir / L"page.dfm", false);
    third.designer->LoadFormFromFile(dir / L"page.txt", true);
    EXPECT_EQ(first.Name(), L"Same");
    EXPECT_EQ(second.Name(), L"Same_1");
    EXPECT_EQ(third.Name(), L"Same_2");
    EXPECT_EQ(third.FindComponent(L"Ok")->Tag(), 5);
}

TEST(FormLoad, ClearBeforeLoadKeepsOnlyTheDesigner) {
    RegisterPageProbes();
    TempDir dir;
    WriteBytes(dir / L"page.dfm", FormFile(L"object P: TForm object Ok: TProbeButton end end"));
    TProbePage page(nullptr);
    auto* panel = new TProbePanel(&page);
    panel->SetParent(&page);
    (new TProbeButton(&page))->SetParent(panel);
    page.designer->SetClearBeforeLoad(true);
    page.designer->LoadFormFromFile(dir / L"page.dfm", false);
    ASSERT_EQ(page.ComponentCount(), 2);
    EXPECT_EQ(page.Components(0), page.designer);
    EXPECT_EQ(page.Components(1)->Name(), L"Ok");
}

TEST(FormLoad, OnlyASuccessfulLoadRepaintsTheForm) {
    RegisterPageProbes();
    TempDir dir;
    WriteBytes(dir / L"good.dfm", FormFile(L"object P: TForm end"));
    WriteBytes(dir / L"bad.dfm", std::string("\xFF\x0A\x00P\x00\x30\x10\x00\x00\x00\x00TPF0", 15));
    TProbePage page(nullptr);
    page.SetBounds(0, 0, 300, 200);
    page.Show();
    for (auto [file, invalidated] : {std::pair{L"bad.dfm", false}, std::pair{L"good.dfm", true}}) {
        UpdateWindow(page.Handle());
        ValidateRect(page.Handle(), nullptr);
        try {
            page.designer->LoadFormFromFile(dir / file, false);
        } catch (const EReadError&) {
        }
        EXPECT_EQ(GetUpdateRect(page.Handle(), nullptr, FALSE) != 0, invalidated);
    }
}
