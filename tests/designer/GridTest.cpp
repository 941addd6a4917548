#include <gtest/gtest.h>

#include "tests/ui/HeldKeys.h"
#include "GridPage.h"
#include "tests/engine/TestFiles.h"
#include "designer/ComponentContainer.h"
#include "ui/Screenshot.h"
#include "ui/StdClasses.h"

using namespace kf;
using namespace kf::probe;

namespace {

class GridPage : public test::GridPageFixture {
protected:
    void SetUp() override { Open(L"welcome.dfm"); }
};

}  // namespace

TEST_F(GridPage, TheSelectedControlIsEditedInTheInspectorAndTheSavedPageKeepsIt) {
    TWinControl& edit = Control(L"TargetEdit");
    Click(edit);
    ASSERT_EQ(inspector->Instance(), &edit);
    std::vector<std::wstring> rows = RowNames();
    for (const wchar_t* name : {L"Color", L"Font", L"Name", L"Text"})
        EXPECT_NE(std::find(rows.begin(), rows.end(), name), rows.end()) << name;

    Enter(L"Color", L"clRed");
    EXPECT_EQ(edit.Color(), clRed);
    Enter(L"Text", L"C:\\Program Files\\Edited");
    EXPECT_EQ(edit.Text(), L"C:\\Program Files\\Edited");
    // Esc brings the stored value back into the editor.
    SendMessageW(inspector->Handle(), LB_SETCURSEL, static_cast<WPARAM>(Row(L"Color")), 0);
    SendMessageW(inspector->Editor().Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"clBlue"));
    SendMessageW(inspector->Editor().Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(inspector->Editor().Text(), L"clRed");
    EXPECT_EQ(edit.Color(), clRed);
    // A value the property refuses raises and changes nothing.
    inspector->SetEditText(L"no colour");
    EXPECT_THROW(inspector->ApplyEdit(), EPropertyException);
    EXPECT_EQ(edit.Color(), clRed);
    inspector->RevertEdit();
    SendMessageW(inspector->Handle(), LB_SETCURSEL, static_cast<WPARAM>(Row(L"Text")), 0);
    test::Pump();
    SaveWindowScreenshot(page.Handle(), test::Shot(L"inspector-page.png"));
    SaveWindowScreenshot(side.Handle(), test::Shot(L"inspector-grid.png"));

    test::TempDir dir;
    page.designer->SaveFormToFile(dir / L"edited.dfm", false);
    TProbePage copy(nullptr);
    copy.designer->LoadFormFromFile(dir / L"edited.dfm", false);
    auto* read = dynamic_cast<TControl*>(copy.FindComponent(L"TargetEdit"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Color(), clRed);
    EXPECT_EQ(read->Text(), L"C:\\Program Files\\Edited");
}

TEST_F(GridPage, SeveralControlsShowWhatTheyShareAndTakeAValueTogether) {
    TWinControl& next = Control(L"NextButton");
    TWinControl& edit = Control(L"TargetEdit");
    Click(next);
    {
        test::HeldKeys shift{VK_SHIFT};
        Click(edit, MK_SHIFT);
    }
    ASSERT_EQ(inspector->InstanceCount(), 2);
    // Name never; Caption, Text and Visible belong to one of them only.
    const std::vector<std::wstring> shared{L"Action",   L"Constraints", L"Cursor", L"DragCursor", L"DragKind",
                                           L"DragMode", L"Font",        L"Height", L"HelpContext", L"Hint",
                                           L"Left",     L"Tag",         L"Top",    L"Width"};
    EXPECT_EQ(RowNames(), shared);

    inspector->Expand(Row(L"Font"));
    EXPECT_EQ(inspector->GetExpandState(Row(L"Font")), TExpandState::esCollapse);
    ASSERT_GE(Row(L"Font.Size"), 0);
    EXPECT_EQ(inspector->GetLevel(Row(L"Font.Size")), 1);
    next.Font().SetSize(12);
    SendMessageW(inspector->Handle(), LB_SETCURSEL, static_cast<WPARAM>(Row(L"Font.Color")), 0);
    EXPECT_EQ(inspector->GetValue(Row(L"Font.Size")), L"");  // differs, and not the selected row
    inspector->SetValue(Row(L"Font.Size"), L"14");
    EXPECT_EQ(next.Font().Size(), 14);
    EXPECT_EQ(edit.Font().Size(), 14);
    EXPECT_EQ(inspector->GetValue(Row(L"Font.Size")), L"14");

    // A set expands into its elements, which stay across a rebuild.
    inspector->Expand(Row(L"Font.Style"));
    ASSERT_GE(Row(L"Font.Style.fsBold"), 0);
    inspector->SetValue(Row(L"Font.Style.fsBold"), L"True");
    EXPECT_TRUE(edit.Font().Style() & (1u << fsBold));
    inspector->RefreshList();
    EXPECT_GE(Row(L"Font.Style.fsBold"), 0);
    inspector->Collapse(Row(L"Font"));
    EXPECT_EQ(RowNames(), shared);
}

TEST_F(GridPage, DesignerAndInspectorStayLinked) {
    EXPECT_EQ(page.designer->Inspector(), inspector);
    inspector->SetDefaultInstance(&page);
    page.designer->ClearSelection();
    page.designer->UpdateSelectionView();
    Click(Control(L"NextButton"));
    EXPECT_EQ(inspector->Instance(), &Control(L"NextButton"));
    // Showing another control in the inspector selects it in the designer.
    inspector->SetInstance(&Control(L"TargetEdit"));
    EXPECT_EQ(page.designer->SelectedControl(), &Control(L"TargetEdit"));
    page.designer->SetInspector(nullptr);
    EXPECT_EQ(inspector->Designer(), nullptr);
    EXPECT_EQ(inspector->Instance(), &page);  // the default, once unlinked

    inspector->SetDesigner(page.designer);
    EXPECT_EQ(page.designer->Inspector(), inspector);
    delete inspector;
    EXPECT_EQ(page.designer->Inspector(), nullptr);
    Click(Control(L"NextButton"));  // no inspector to show it: no error
    EXPECT_EQ(page.designer->SelectedControl(), &Control(L"NextButton"));
}

// A dictionary file renames rows and values for display, and a typed value
// that matches a display value in any case is stored under its name.
TEST_F(GridPage, TheDictionaryRenamesRowsAndValuesBothWays) {
    test::TempDir dir;
    test::WriteBytes(dir / L"names.ini", "[Other]\r\nColor=Wrong\r\n[VELTRUM]\r\n Color = Farbe\r\nclRed=Rot\r\n"
                                         "clBlue=\r\n");
    TWinControl& edit = Control(L"TargetEdit");
    Click(edit);
    inspector->SetDictionaryFile(dir / L"names.ini");
    ASSERT_EQ(inspector->Dictionary()->Count(), 3);
    const int color = Row(L"Color");
    EXPECT_EQ(inspector->GetName(color), L"Farbe");
    EXPECT_EQ(inspector->GetName(Row(L"Text")), L"Text") << "a name with no line shows unchanged";

    Enter(L"Color", L"ROT");
    EXPECT_EQ(edit.Color(), clRed);
    EXPECT_EQ(inspector->GetValue(color), L"Rot");
    TStringList values;
    inspector->GetValuesList(color, &values);
    EXPECT_GE(values.IndexOf(L"Rot"), 0);
    EXPECT_GE(values.IndexOf(L"clBlue"), 0) << "an empty translation shows the name";
    EXPECT_EQ(inspector->TranslateName(L"", true), L"");

    inspector->SetDictionaryFile(dir / L"missing.ini");
    EXPECT_EQ(inspector->Dictionary()->Count(), 0);
    EXPECT_EQ(inspector->GetName(color), L"Color");
}

TEST(PropertyGrid, ASplitterIsStoredUnclampedAndAnEmptyGridShowsNoEditor) {
    TForm form(nullptr);
    auto* grid = new TComponentInspector(&form);
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 300, 200);
    form.Show();
    grid->SetSplitter(500);
    EXPECT_EQ(grid->Splitter(), 500);  // its clamped value (client width - 48) differed from 100
    grid->SetBounds(0, 0, 320, 200);
    EXPECT_EQ(grid->Splitter(), 500);
    EXPECT_EQ(grid->ItemCount(), 0);
    EXPECT_FALSE(grid->Editor().Visible());
    grid->SetInstance(&form);
    EXPECT_GT(grid->ItemCount(), 0);
    grid->SetInstance(nullptr);
    EXPECT_EQ(grid->ItemCount(), 0);
    EXPECT_FALSE(grid->Editor().Visible());
}

namespace {

class ComponentsGridPage : public test::GridPageFixture {
protected:
    void SetUp() override {
        RegisterStandardClasses();
        Open(L"components.dfm");
    }
};

}  // namespace

// A component that is no control is inspected, and selected, through its
// container on the designed form.
TEST_F(ComponentsGridPage, AContainerStandsForItsComponentBothWays) {
    TComponent* tick = page.FindComponent(L"Tick");
    TComponentContainer* container = page.designer->FindContainer(tick);
    ASSERT_TRUE(container);
    Click(*container);
    ASSERT_EQ(inspector->Instance(), tick);
    EXPECT_GE(Row(L"Interval"), 0);
    EXPECT_LT(Row(L"Width"), 0);
    Enter(L"Name", L"Ticker");
    EXPECT_EQ(tick->Name(), L"Ticker");
    EXPECT_EQ(container->Name(), L"");

    // Selected together with a control, the timer stays the container's share.
    TWinControl& next = Control(L"NextButton");
    {
        test::HeldKeys shift{VK_SHIFT};
        Click(next, MK_SHIFT);
    }
    ASSERT_EQ(page.designer->ControlCount(), 2);
    EXPECT_GE(inspector->IndexOfInstance(tick), 0);
    EXPECT_GE(inspector->IndexOfInstance(&next), 0);
    EXPECT_LT(inspector->IndexOfInstance(container), 0);

    // The inspector's instance selects its container.
    inspector->SetInstance(page.FindComponent(L"Probe"));
    test::Pump();
    EXPECT_EQ(page.designer->SelectedControl(), page.designer->FindContainer(page.FindComponent(L"Probe")));
    inspector->SetInstance(&next);
    test::Pump();
    EXPECT_EQ(page.designer->SelectedControl(), &next);
}
