#include <gtest/gtest.h>

#include "KindProbe.h"
#include "designer/PropertyInterface.h"
#include "ui/FormatSettings.h"

using namespace kf;
using namespace kf::probe;

namespace {

// A root with three components; the interface shows Target's properties.
struct Scene {
    TKindProbe root{nullptr};
    TKindProbe* target = new TKindProbe(&root);
    TKindProbe* other = new TKindProbe(&root);
    TPropertyInterface access{nullptr};

    Scene() {
        target->SetName(L"Target");
        other->SetName(L"Other");
        (new TComponent(&root))->SetName(L"Plain");
        access.SetRoot(&root);
        access.SetInstance(target);
    }
    TProperty& Find(std::wstring_view path) {
        TProperty* p = access.List().FindProperty(path);
        if (!p) throw std::runtime_error("no property");
        return *p;
    }
};

std::wstring Printable(std::wstring_view text) { return std::wstring(text); }

}  // namespace

TEST(PropList, EveryKindReadsAndWritesAsText) {
    std::wstring when = DateTimeToStr(45000.5);
    std::wstring day = DateToStr(45000);
    struct Case {
        const wchar_t* Path;
        std::wstring Written;
        std::wstring Read;
    } cases[] = {
        {L"Count", L"-42", L"-42"},
        {L"Big", L"99", L""},  // 64-bit integers have no text
        {L"Letter", L"Qx", L"Q"},
        {L"Letter", L"", std::wstring(1, L'\0')},
        {L"Shape", L"PSSQUARE", L"psSquare"},
        {L"Shape", L"bsdialog", L"bsDialog"},
        {L"Flag", L"true", L"True"},
        {L"Styles", L"[ksBold,KSDIM]", L"[ksBold,ksDim]"},
        {L"Styles", L"[]", L"[]"},
        {L"Styles.ksWide", L"yes", L"True"},
        {L"Styles.ksWide", L"TRUE", L"True"},
        {L"Styles.ksWide", L"fAlSe", L"False"},
        {L"Ratio", FloatToStr(0.25), FloatToStr(0.25)},
        {L"When", when, when},
        {L"Day", day, day},
        {L"Caption", L"Hello", L"Hello"},
        {L"Color", L"clRed", L"clRed"},
        {L"Color", L"$00123456", L"$00123456"},
        {L"Color", L"clBtnFace", L"clBtnFace"},
        {L"Cursor", L"crHandPoint", L"crHandPoint"},
        {L"Cursor", L"-99", L"-99"},
        {L"Key", L"Shift+Ctrl+F1", L"Shift+Ctrl+F1"},
        {L"Key", L"", L"(None)"},
        {L"Result", L"mrYesToAll", L"mrYesToAll"},
        {L"Result", L"42", L"42"},
        {L"Font.Name", L"Arial", L"Arial"},
        {L"Font.Charset", L"GREEK_CHARSET", L"161"},
        {L"Font.Style.fsBold", L"True", L"True"},
        {L"Partner", L"Other", L"Other"},
        {L"Partner", L"Nobody", L""},
        {L"OnPing", L"Ping", L"Ping"},
        {L"OnPing", L"Nobody", L""},
    };
    for (const Case& c : cases) {
        Scene scene;
        TProperty& p = scene.Find(c.Path);
        p.SetAsText(c.Written);
        EXPECT_EQ(p.AsText(), c.Read) << Printable(c.Path) << " <- " << testing::PrintToString(c.Written);
    }
    Scene scene;
    scene.Find(L"Font.Style.fsItalic").SetAsText(L"True");
    EXPECT_EQ(scene.Find(L"Font.Style").AsText(), L"[fsItalic]");
    scene.Find(L"OnPing").SetAsText(L"Ping");
    EXPECT_EQ(scene.target->OnPing.Method.Data, &scene.root);
    scene.Find(L"Partner").SetAsText(L"Other");
    EXPECT_EQ(scene.target->Partner, scene.other);
}

TEST(PropList, RefusedTextsRaiseWithTheirCause) {
    struct Case {
        const wchar_t* Path;
        const wchar_t* Written;
        const wchar_t* Message;
    } cases[] = {
        {L"Count", L"x", L"Invalid property value. 'x' is not a valid integer value"},
        {L"Count", L"5000000000", L"Invalid property value. '5000000000' is not a valid integer value"},
        {L"Shape", L"psOval", L"Invalid property value. "},
        {L"Styles", L"[ksBold, ksDim]", L"Invalid property value. ' ksDim' is not a member of TKindStyles"},
        {L"Styles", L"[ksOdd]", L"Invalid property value. 'ksOdd' is not a member of TKindStyles"},
        {L"Ratio", L"1,5,5", L"Invalid property value. '1,5,5' is not a valid floating point value"},
        {L"When", L"yesterday", L"Invalid property value. 'yesterday' is not a valid date and time"},
        {L"Color", L"bogus", L"Invalid property value. 'bogus' is not a valid integer value"},
        {L"Font.Charset", L"KLINGON_CHARSET", L"Invalid property value. 'KLINGON_CHARSET' is not a valid integer value"},
        {L"Partner", L"Plain", L"Invalid property value. 'Plain' is not a TKindProbe"},
        {L"OnPing", L"Other", L"Invalid property value. 'Other' is not a handler of type TNotifyEvent"},
    };
    for (const Case& c : cases) {
        Scene scene;
        scene.target->Styles = 1;
        TProperty& p = scene.Find(c.Path);
        std::wstring before = p.AsText();
        try {
            p.SetAsText(c.Written);
            ADD_FAILURE() << "accepted " << Printable(c.Written) << " for " << Printable(c.Path);
        } catch (const EPropertyException& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        EXPECT_EQ(p.AsText(), before) << Printable(c.Path);  // no stray bits, no half writes
    }
}

TEST(PropList, ObjectsAreNeverWrittenFromText) {
    Scene scene;
    TProperty& lines = scene.Find(L"Lines");
    EXPECT_EQ(lines.DisplayValue(), L"(TStringList)");
    std::wstring address = lines.AsText();
    lines.SetAsText(L"12345");
    EXPECT_EQ(lines.AsText(), address);
    EXPECT_EQ(scene.Find(L"Font").DisplayValue(), L"(TFont)");
}

TEST(PropList, WithoutARootReferencesReadButDoNotWrite) {
    Scene scene;
    scene.target->Partner = scene.other;
    scene.target->OnPing = TNotifyEvent::Bind<&TKindProbe::Ping>(&scene.root);
    TPropertyInterface bare(nullptr);
    bare.SetInstance(scene.target);
    TProperty* partner = bare.List().FindProperty(L"Partner");
    TProperty* onPing = bare.List().FindProperty(L"OnPing");
    EXPECT_EQ(partner->AsText(), L"Other");
    EXPECT_EQ(onPing->AsText(), L"");
    partner->SetAsText(L"Target");
    onPing->SetAsText(L"");
    EXPECT_EQ(scene.target->Partner, scene.other);
    EXPECT_TRUE(scene.target->OnPing);
}

TEST(PropList, TreeNamesPathsAndOrder) {
    Scene scene;
    TPropertyList& list = scene.access.List();
    EXPECT_NE(list.FindProperty(L"Font.Name"), nullptr);
    EXPECT_EQ(list.FindProperty(L"font.name"), nullptr);
    EXPECT_EQ(list.FindProperty(L"Font.Name.X"), nullptr);
    EXPECT_EQ(list.FindProperty(L""), nullptr);
    TProperty& bold = scene.Find(L"Font.Style.fsBold");
    EXPECT_EQ(bold.FullName(), L"Font.Style.fsBold");
    EXPECT_EQ(bold.Level(), 2);
    EXPECT_EQ(bold.Kind(), TTypeKind::Enumeration);
    EXPECT_EQ(bold.MaxValue(), 1);
    EXPECT_EQ(list.Properties(-1), nullptr);
    EXPECT_EQ(list.Properties(list.Count()), nullptr);
    for (int i = 1; i < list.Count(); ++i) EXPECT_LT(list.Properties(i - 1)->Name(), list.Properties(i)->Name());
    TPropertyList& styles = scene.Find(L"Styles").Properties();
    ASSERT_EQ(styles.Count(), 3);
    EXPECT_EQ(styles.Properties(2)->Name(), L"ksDim");  // members stay in ordinal order

    // An unchanged text writes nothing.
    TProperty& caption = scene.Find(L"Caption");
    caption.SetValue(L"A");
    caption.SetValue(L"A");
    EXPECT_EQ(scene.target->captionWrites, 1);
    EXPECT_EQ(scene.Find(L"When").AsText(), L"");  // a date of 0 reads empty
}

TEST(PropList, ValueListsFollowTheType) {
    Scene scene;
    auto values = [&](const wchar_t* path) { return scene.Find(path).GetValues(); };
    EXPECT_EQ(values(L"Result").size(), 15u);
    EXPECT_EQ(values(L"Color")[0], L"clBlack");
    EXPECT_EQ(values(L"Color")[16], L"clScrollBar");
    EXPECT_EQ(values(L"Cursor").front(), L"crDefault");
    EXPECT_EQ(values(L"Key")[1], L"Ctrl+A");
    EXPECT_EQ(values(L"Key").back(), L"Shift+Alt+BkSp");
    EXPECT_EQ(values(L"Shape"), (std::vector<std::wstring>{L"psCircle", L"psSquare", L"bsDialog"}));
    EXPECT_EQ(values(L"Partner"), (std::vector<std::wstring>{L"Target", L"Other"}));
    EXPECT_FALSE(values(L"Font.Name").empty());
}

TEST(PropList, InterfaceLetsGoOfAFreedInstance) {
    TKindProbe root(nullptr);
    auto* target = new TKindProbe(&root);
    TPropertyInterface access(nullptr);
    access.SetInstance(target);
    EXPECT_GT(access.PropertyCount(), 0);
    delete target;
    EXPECT_EQ(access.Instance(), nullptr);
    EXPECT_EQ(access.PropertyCount(), 0);
}
