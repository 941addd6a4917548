#include <gtest/gtest.h>

#include <windows.h>

#include "controls/CheckAndRadioButtons.h"
#include "engine/core/Text.h"
#include "tests/controls/ShownForm.h"
#include "tests/ui/StreamHelpers.h"
#include "ui/Actions.h"
#include "ui/ClassRegistry.h"
#include "ui/Form.h"

namespace kf {
namespace {

// The page publishes the handlers its file binds and records what they
// heard: the executed action, and each click with the box's state then.
class TActionPage : public TForm {
    KF_CLASS_INFO
public:
    using TForm::TForm;
    void ActionExecute(TObject* sender) { log.push_back(L"execute " + dynamic_cast<TComponent*>(sender)->Name()); }
    void BoxClick(TObject* sender) {
        auto* box = dynamic_cast<TQzCustomGlyphButton*>(sender);
        log.push_back(L"click " + box->Name() + (box->Checked() ? L" on" : L" off"));
    }
    std::vector<std::wstring> log;
};

const TClassInfo& TActionPage::StaticClassInfo() {
    static const TMethodInfo methods[] = {
        PublishedMethod<TNotifyEvent, &TActionPage::ActionExecute>(L"ActionExecute"),
        PublishedMethod<TNotifyEvent, &TActionPage::BoxClick>(L"BoxClick"),
    };
    static const TClassInfo info{L"TActionPage", &TForm::StaticClassInfo(), &Construct<TActionPage>, {}, {}, methods};
    return info;
}

std::string Box(const char* type, const char* name, int top, const char* rest) {
    return std::string("  object ") + name + ": " + type + "\n    Left = 10\n    Top = " + std::to_string(top) +
           "\n    Width = 150\n    Height = 17\n    AutoSize = False\n" + rest + "  end\n";
}

// Two boxes follow the option action (one with a caption of its own), two
// boxes and two radio buttons the actions of one group.
std::string ActionPageText(const char* extra = "") {
    return std::string(R"(object ActionPage: TActionPage
  Left = 0
  Top = 0
  Width = 360
  Height = 260
  object Actions: TActionList
    object OptionAction: TAction
      AutoCheck = True
      Caption = 'Option'
      Checked = True
      Hint = 'The option'
      OnExecute = ActionExecute
    end
    object FirstAction: TAction
      AutoCheck = True
      Caption = 'First'
      Checked = True
      GroupIndex = 1
    end
    object SecondAction: TAction
      AutoCheck = True
      Caption = 'Second'
      GroupIndex = 1
    end
  end
)") + Box("TQzCheckBox", "OptionBox", 10, "    Action = OptionAction\n    OnClick = BoxClick\n") +
           Box("TQzCheckBox", "OwnCaptionBox", 35, "    Action = OptionAction\n    Caption = 'Mine'\n") +
           Box("TQzCheckBox", "FirstBox", 60, "    Action = FirstAction\n") +
           Box("TQzCheckBox", "SecondBox", 85, "    Action = SecondAction\n") +
           Box("TQzRadioButton", "FirstRadio", 110, "    Action = FirstAction\n") +
           Box("TQzRadioButton", "SecondRadio", 135, "    Action = SecondAction\n    OnClick = BoxClick\n") + extra +
           "end\n";
}

class ActionLink : public test::ShownFormSuite<TActionPage> {
protected:
    void SetUp() override {
        RegisterClasses({&TActionPage::StaticClassInfo()});
        ShowForm(ActionPageText(), L"action-link.png");
    }
    static int Shown(const wchar_t* box) { return static_cast<int>(Send(Find<TQzCustomGlyphButton>(box), BM_GETCHECK)); }
    // The boxes' states as shown, in the order given.
    static std::vector<int> Shown(std::initializer_list<const wchar_t*> boxes) {
        std::vector<int> states;
        for (const wchar_t* box : boxes) states.push_back(Shown(box));
        return states;
    }
    static void Click(const wchar_t* name) {
        auto& box = Find<TQzCustomGlyphButton>(name);
        Send(box, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        Send(box, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    }
    static TAction& Option() { return Find<TAction>(L"OptionAction"); }
};

TEST_F(ActionLink, LinkedControlsTakeTheActionAndFollowEachChange) {
    auto& box = Find<TQzCheckBox>(L"OptionBox");
    auto& own = Find<TQzCheckBox>(L"OwnCaptionBox");
    EXPECT_EQ(box.Text(), L"Option") << "an empty caption takes the action's";
    EXPECT_EQ(own.Text(), L"Mine") << "a caption of its own stays while the file is read";
    EXPECT_EQ(box.Hint(), L"The option");
    EXPECT_EQ(Shown({L"OptionBox", L"OwnCaptionBox", L"FirstBox", L"SecondBox", L"FirstRadio", L"SecondRadio"}),
              (std::vector<int>{1, 1, 1, 0, 1, 0}));

    Option().SetChecked(false);
    EXPECT_EQ(Shown({L"OptionBox", L"OwnCaptionBox"}), (std::vector<int>{0, 0}));
    Option().SetCaption(L"Changed");
    EXPECT_EQ(std::pair(box.Text(), own.Text()), std::pair(std::wstring(L"Changed"), std::wstring(L"Mine")))
        << "a caption of its own stays";
    Option().SetEnabled(false);
    EXPECT_FALSE(IsWindowEnabled(box.Handle()) || IsWindowEnabled(own.Handle()));
    Option().SetVisible(false);
    EXPECT_FALSE(IsWindowVisible(box.Handle()) || IsWindowVisible(own.Handle()));
    EXPECT_EQ(page->log, std::vector<std::wstring>{}) << "an action's change is no click";
}

// The action runs before the box's own handler, which sees the state the
// AutoCheck action took; the other box follows the action.
TEST_F(ActionLink, AClickExecutesTheAction) {
    Click(L"OptionBox");
    EXPECT_FALSE(Option().Checked());
    EXPECT_EQ(Shown({L"OptionBox", L"OwnCaptionBox"}), (std::vector<int>{0, 0}));
    Click(L"OwnCaptionBox");
    EXPECT_TRUE(Option().Checked());
    EXPECT_EQ(Shown({L"OptionBox", L"OwnCaptionBox"}), (std::vector<int>{1, 1}));
    EXPECT_EQ(page->log, (std::vector<std::wstring>{L"execute OptionAction", L"click OptionBox off",
                                                    L"execute OptionAction"}));

    // Without AutoCheck the click leaves the action as it was, and the box
    // drifts from it; once the action checks itself again, the box's next
    // click brings it along rather than turning it the other way.
    page->log.clear();
    Option().SetAutoCheck(false);
    Click(L"OptionBox");
    EXPECT_EQ(std::pair(Option().Checked(), Shown(L"OptionBox")), std::pair(true, 0));
    Option().SetAutoCheck(true);
    Click(L"OptionBox");
    EXPECT_EQ(std::pair(Option().Checked(), Shown(L"OptionBox")), std::pair(true, 1));
    EXPECT_EQ(page->log, (std::vector<std::wstring>{L"execute OptionAction", L"click OptionBox off",
                                                    L"execute OptionAction", L"click OptionBox on"}));
}

// Checking one action of a group unchecks the others; a radio button's
// click checks its action and so the other group's controls.
TEST_F(ActionLink, ActionsOfAGroupExcludeEachOther) {
    Click(L"SecondRadio");
    EXPECT_EQ(std::pair(Find<TAction>(L"FirstAction").Checked(), Find<TAction>(L"SecondAction").Checked()),
              std::pair(false, true));
    EXPECT_EQ(Shown({L"FirstBox", L"SecondBox", L"FirstRadio", L"SecondRadio"}), (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(page->log, std::vector<std::wstring>{L"click SecondRadio on"});

    Find<TAction>(L"FirstAction").SetChecked(true);
    EXPECT_EQ(Shown({L"FirstBox", L"SecondBox", L"FirstRadio", L"SecondRadio"}), (std::vector<int>{1, 0, 1, 0}));
}

// The action goes while boxes follow it: they drop their link (no
// dangling pointer) and click on their own. A box that goes first leaves
// the action able to change.
TEST_F(ActionLink, AFreedActionOrControlLeavesNoLink) {
    delete &Find<TQzCheckBox>(L"OwnCaptionBox");
    Option().SetChecked(false);
    EXPECT_EQ(Shown(L"OptionBox"), 0);

    delete &Option();
    auto& box = Find<TQzCheckBox>(L"OptionBox");
    EXPECT_EQ(box.Action(), nullptr);
    EXPECT_EQ(std::get<TObject*>(FindPropInfo(box.ClassInfo(), L"Action")->Get(box)), nullptr);
    page->log.clear();
    Click(L"OptionBox");
    EXPECT_EQ(Shown(L"OptionBox"), 1);
    EXPECT_EQ(page->log, std::vector<std::wstring>{L"click OptionBox on"});
}

// An Action naming no action (nothing, or a component of another kind)
// is an error of that property; the rest of the file loads.
TEST(ActionLinkFile, AnActionNamingNoActionIsAnErrorOfThatProperty) {
    RegisterDialogControlClasses();
    RegisterClasses({&TActionPage::StaticClassInfo()});
    TActionPage page(nullptr);
    std::string text = ActionPageText(R"(  object MissingBox: TQzCheckBox
    Action = NoSuchAction
    Caption = 'Missing'
  end
  object WrongBox: TQzCheckBox
    Action = OptionBox
  end
)");
    std::string binary = test::Binary(Utf8ToWide(text));
    test::LenientReader reader(test::Bytes(binary));
    reader.ReadRootComponent(page);
    EXPECT_EQ(reader.Messages, (std::vector<std::wstring>{L"Error reading MissingBox.Action: Invalid property value",
                                                        L"Error reading WrongBox.Action: Invalid property value"}));
    EXPECT_EQ(test::FindAs<TQzCheckBox>(page, L"MissingBox").Action(), nullptr);
    EXPECT_EQ(test::FindAs<TQzCheckBox>(page, L"MissingBox").Text(), L"Missing");
    EXPECT_EQ(test::FindAs<TQzCheckBox>(page, L"OptionBox").Action(), page.FindComponent(L"OptionAction"));
}

}  // namespace
}  // namespace kf
