#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Text.h"
#include "tests/ui/StreamHelpers.h"
#include "ui/ClassRegistry.h"
#include "ui/Edit.h"
#include "ui/Form.h"
#include "ui/GdiObject.h"
#include "ui/Panels.h"
#include "ui/Reader.h"
#include "ui/StdClasses.h"

namespace kf {
namespace {

// Panel1 and its edit follow the form; the button, Panel2 and the list box
// carry their own setting.
constexpr wchar_t BufferedForm[] = LR"(object Form1: TForm
  DoubleBuffered = True
  object Panel1: TPanel
    object Edit1: TEdit
    end
    object Button1: TButton
      ParentDoubleBuffered = False
    end
  end
  object Panel2: TPanel
    DoubleBuffered = False
    object Edit2: TEdit
    end
  end
  object ListBox1: TListBox
    DoubleBuffered = True
  end
end)";

std::unique_ptr<TForm> LoadForm() {
    RegisterStandardClasses();
    std::string binary = test::Binary(BufferedForm);
    auto form = std::make_unique<TForm>(nullptr);
    TReader reader(test::Bytes(binary));
    reader.ReadRootComponent(*form);
    return form;
}

bool PublishedFlag(TComponent& component, std::wstring_view property) {
    const TPropInfo* info = FindPropInfo(component.ClassInfo(), property);
    if (!info) throw std::runtime_error("not published");
    return std::get<int64_t>(info->Get(component)) != 0;
}

struct TBufferedCase {
    const wchar_t* Name;
    bool DoubleBuffered, ParentDoubleBuffered;
};

void ExpectFlags(TForm& form, std::initializer_list<TBufferedCase> cases, const char* when) {
    for (const TBufferedCase& c : cases) {
        TComponent& control = *form.FindComponent(c.Name);
        EXPECT_EQ(PublishedFlag(control, L"DoubleBuffered"), c.DoubleBuffered) << when << ": " << WideToUtf8(c.Name);
        EXPECT_EQ(PublishedFlag(control, L"ParentDoubleBuffered"), c.ParentDoubleBuffered)
            << when << ": " << WideToUtf8(c.Name);
    }
}

TEST(DoubleBuffered, StreamedValuesAndTheParentsValue) {
    std::unique_ptr<TForm> form = LoadForm();
    EXPECT_TRUE(PublishedFlag(*form, L"DoubleBuffered"));
    ExpectFlags(*form,
                {{L"Panel1", true, true},
                 {L"Edit1", true, true},
                 {L"Button1", false, false},
                 {L"Panel2", false, false},
                 {L"Edit2", false, true},
                 {L"ListBox1", true, false}},
                "as loaded");

    form->SetDoubleBuffered(false);
    auto& button = dynamic_cast<TWinControl&>(*form->FindComponent(L"Button1"));
    button.SetParentDoubleBuffered(true);
    dynamic_cast<TWinControl&>(*form->FindComponent(L"Panel2")).SetDoubleBuffered(true);
    ExpectFlags(*form,
                {{L"Panel1", false, true},
                 {L"Edit1", false, true},
                 {L"Button1", false, true},
                 {L"Panel2", true, false},
                 {L"Edit2", true, true},
                 {L"ListBox1", true, false}},
                "after the changes");

    // A control moved to another parent takes that parent's value.
    button.SetParent(&dynamic_cast<TWinControl&>(*form->FindComponent(L"Panel2")));
    EXPECT_TRUE(button.DoubleBuffered());
}

// The screen erase of a double-buffered control is skipped; the erase of
// its off-screen bitmap (lParam repeating the DC) is done.
TEST(DoubleBuffered, OnlyTheBufferIsErased) {
    std::unique_ptr<TForm> form = LoadForm();
    auto& panel = dynamic_cast<TWinControl&>(*form->FindComponent(L"Panel2"));
    panel.SetColor(clWhite);
    form->SetClientWidth(100);
    form->SetClientHeight(60);
    struct {
        TWinControl* Control;
        bool Buffered, IntoBuffer, Erased;
    } cases[] = {
        {&panel, false, false, true}, {&panel, true, false, false}, {&panel, true, true, true},
        {form.get(), false, false, true}, {form.get(), true, false, false}, {form.get(), true, true, true},
    };
    for (const auto& c : cases) {
        c.Control->SetDoubleBuffered(c.Buffered);
        TMemoryDC dc;
        TGdiObject<HBITMAP> bitmap(CreateBitmap(8, 8, 1, 32, nullptr));
        TSelectObject selected(dc.Get(), bitmap.Get());
        RECT all{0, 0, 8, 8};
        TGdiObject<HBRUSH> magenta(CreateSolidBrush(RGB(255, 0, 255)));
        FillRect(dc.Get(), &all, magenta.Get());
        WPARAM wParam = reinterpret_cast<WPARAM>(dc.Get());
        SendMessageW(c.Control->Handle(), WM_ERASEBKGND, wParam, c.IntoBuffer ? static_cast<LPARAM>(wParam) : 0);
        EXPECT_EQ(GetPixel(dc.Get(), 2, 2) != RGB(255, 0, 255), c.Erased)
            << WideToUtf8(c.Control->Name()) << " buffered " << c.Buffered << " into buffer " << c.IntoBuffer;
    }
}

}  // namespace
}  // namespace kf
