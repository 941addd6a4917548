#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "PageProbes.h"
#include "controls/DialogControls.h"
#include "controls/PngFunctions.h"
#include "controls/ShellControls.h"
#include "engine/core/Text.h"
#include "html/HtmlViewer.h"
#include "tests/engine/TestFiles.h"
#include "tests/ui/FormFixtures.h"
#include "tests/ui/StreamHelpers.h"
#include "ui/Collection.h"
#include "ui/ComponentStream.h"
#include "ui/DefinedWriters.h"
#include "ui/Panels.h"
#include "ui/StdClasses.h"
#include "ui/Writer.h"

using namespace kf;
using namespace kf::probe;

namespace {

// Reads leniently, as the designer does: classes a fixture names on purpose
// without registering them are skipped in every read alike.
void Read(TComponent& root, const std::string& stream) {
    test::LenientReader reader(test::Bytes(stream));
    reader.ReadRootComponent(root);
}

std::wstring DefinedText(const TDefinedWriter& writer, const TObject& object) {
    TStreamValue value;
    if (!writer.Write(object, value)) return L"(none)";
    std::wstring text = Utf8ToWide(value.Bytes);
    for (const TStreamValue& line : value.List) text += line.Text + L"\n";
    return text;
}

// Every published value of A equals B's, sub-objects, collection items and
// defined data included; references compare by name and events by code.
void ExpectSameValues(const TObject& a, const TObject& b, const std::wstring& path) {
    ASSERT_EQ(a.ClassName(), b.ClassName()) << path;
    for (const TPropInfo* prop : GetPropList(a.ClassInfo())) {
        std::wstring at = path + L"." + std::wstring(prop->Name);
        if (prop->Name == L"Name") continue;
        TValue va = prop->Get(a), vb = prop->Get(b);
        if (prop->Type->Kind == TTypeKind::Method) {
            EXPECT_EQ(std::get<TMethod>(va).Code, std::get<TMethod>(vb).Code) << at;
        } else if (prop->Type->Kind != TTypeKind::Class) {
            EXPECT_TRUE(va == vb) << at;
        } else if (auto *oa = std::get<TObject*>(va), *ob = std::get<TObject*>(vb); !oa || !ob) {
            EXPECT_EQ(oa == nullptr, ob == nullptr) << at;
        } else if (auto* ca = dynamic_cast<TComponent*>(oa)) {
            EXPECT_EQ(ca->Name(), static_cast<TComponent*>(ob)->Name()) << at;
        } else if (auto* la = dynamic_cast<TCollection*>(oa)) {
            auto* lb = static_cast<TCollection*>(ob);
            ASSERT_EQ(la->Count(), lb->Count()) << at;
            for (int i = 0; i < la->Count(); ++i) ExpectSameValues(*la->Items(i), *lb->Items(i), at);
        } else {
            ExpectSameValues(*oa, *ob, at);
        }
    }
    for (const TDefinedWriter& writer : DefinedWriters()) {
        if (!a.InheritsFrom(writer.Class())) continue;
        EXPECT_EQ(DefinedText(writer, a), DefinedText(writer, b)) << path << L"." << std::wstring(writer.Name);
    }
}

void ExpectSameForms(const TComponent& a, const TComponent& b) {
    ExpectSameValues(a, b, L"root");
    ASSERT_EQ(a.ComponentCount(), b.ComponentCount());
    for (int i = 0; i < a.ComponentCount(); ++i) {
        const TComponent& ca = *a.Components(i);
        const TComponent& cb = *b.Components(i);
        EXPECT_EQ(ca.Name(), cb.Name());
        const TComponent* pa = ca.GetParentComponent();
        const TComponent* pb = cb.GetParentComponent();
        EXPECT_EQ(pa == &a ? L"(root)" : pa ? pa->Name() : L"-", pb == &b ? L"(root)" : pb ? pb->Name() : L"-")
            << ca.Name();
        ExpectSameValues(ca, cb, ca.Name());
    }
}

// The binary stream of Root without its name, which a second read of the
// same stream makes unique.
std::string Unnamed(const TComponent& root) {
    TStreamObject tree = WriteComponentTree(root);
    tree.Name.clear();
    return WriteBinaryStream(tree);
}

// The first line where two text forms differ, for a short failure message.
std::wstring FirstDifference(const std::wstring& a, const std::wstring& b) {
    size_t at = std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin();
    size_t start = a.rfind(L'\n', at);
    start = start == std::wstring::npos ? 0 : start + 1;
    return a.substr(start, a.find(L'\n', at) - start) + L" | " + b.substr(start, b.find(L'\n', at) - start);
}

std::vector<std::pair<std::wstring, std::string>> FixtureForms() {
    std::vector<std::pair<std::wstring, std::string>> forms = {
        {L"forms/standard.txt", test::StandardFormText()},
        {L"forms/qz.txt", test::QzFormText()},
        {L"forms/dialog-controls.txt", test::DialogControlsFormText()}};
    std::filesystem::path root = KF_SOURCE_FIXTURES;
    for (const wchar_t* folder : {L"pages", L"forms"})
        for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
            std::wstring name = std::wstring(folder) + L"/" + entry.path().filename().wstring();
            bool made = std::any_of(forms.begin(), forms.end(), [&](const auto& form) { return form.first == name; });
            if (entry.path().extension() != L".txt" || made) continue;
            forms.emplace_back(name, ReadPictureFile(entry.path().wstring()));
        }
    return forms;
}

// The current folder for as long as it lives.
class TCurrentFolder {
public:
    explicit TCurrentFolder(const std::wstring& folder) : before_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~TCurrentFolder() { std::filesystem::current_path(before_); }

private:
    std::filesystem::path before_;
};

class FormWriter : public testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterStandardClasses();
        RegisterDialogControlClasses();
        RegisterShellControlClasses();
        RegisterPngObjectFormat();
        RegisterHtmlViewerClass();
        RegisterPageProbes();
    }
};

}  // namespace

TEST_F(FormWriter, EveryFixtureFormReadsBackTheSameAndBothFormsAgree) {
    // A form's file and folder lists list the current folder as each read
    // ends; the test programs run beside this one write their screenshots
    // into the folder they share with it, so both reads look at one of the
    // test's own.
    test::TempDir folder;
    TCurrentFolder current(folder.Path());
    for (const auto& [name, source] : FixtureForms()) {
        SCOPED_TRACE(testing::PrintToString(name));
        TForm first(nullptr), second(nullptr);
        Read(first, ObjectTextToBinary(Utf8ToWide(source)));
        std::string written = ComponentToBinary(first);
        Read(second, written);
        ExpectSameForms(first, second);
        std::wstring text = ComponentToText(first);
        EXPECT_TRUE(ObjectTextToBinary(text) == written)
            << FirstDifference(text, ObjectBinaryToText(test::Bytes(written)));
        EXPECT_TRUE(Unnamed(second) == Unnamed(first))
            << FirstDifference(ObjectBinaryToText(test::Bytes(Unnamed(first))),
                               ObjectBinaryToText(test::Bytes(Unnamed(second))));
    }
}

TEST_F(FormWriter, DefaultsAndFollowedValuesAreNotStored) {
    TForm form(nullptr);
    form.SetDoubleBuffered(true);
    auto* following = new TPanel(&form);
    following->SetName(L"Following");
    following->SetParent(&form);
    auto* own = new TPanel(&form);
    own->SetName(L"Own");
    own->SetParent(&form);
    own->SetDoubleBuffered(false);  // its own value now, though the default one
    own->SetTag(5);
    own->SetColor(clWhite);
    std::wstring text = ComponentToText(form);
    struct Case {
        const wchar_t* line;
        bool stored;
    } cases[] = {
        {L"DoubleBuffered = True", true},         // the form's own value
        {L"ParentDoubleBuffered = False", true},  // Own's
        {L"Tag = 5", true},
        {L"Color = clWhite", true},
        {L"ParentColor = False", true},
        {L"Visible = True", false},  // the default
        {L"Tag = 0", false},
        {L"\n  Name = ", false},
        {L"\n    Font.", false},  // the panels follow the form's font
    };
    for (const Case& c : cases) EXPECT_EQ(text.find(c.line) != std::wstring::npos, c.stored) << c.line << L"\n" << text;
    // Following takes the form's double buffering: it is not written for
    // it, and it follows again once read back.
    size_t at = text.find(L"object Following");
    EXPECT_EQ(text.find(L"DoubleBuffered", at), text.find(L"DoubleBuffered", text.find(L"object Own")));
    TForm copy(nullptr);
    Read(copy, ComponentToBinary(form));
    auto* read = dynamic_cast<TPanel*>(copy.FindComponent(L"Following"));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->ParentDoubleBuffered());
    EXPECT_TRUE(read->DoubleBuffered());
    EXPECT_FALSE(dynamic_cast<TPanel*>(copy.FindComponent(L"Own"))->DoubleBuffered());
}

TEST_F(FormWriter, EditedPageSavedByTheDesignerLoadsWithTheEdits) {
    test::TempDir dir;
    for (bool isText : {false, true}) {
        SCOPED_TRACE(isText ? "text" : "binary");
        std::wstring saved = dir / (isText ? L"edited.txt" : L"edited.dfm");
        {
            TProbePage page(nullptr);
            page.designer->LoadFormFromFile(std::wstring(KF_BUILT_FIXTURES) + L"\\welcome.dfm", false);
            auto* logo = dynamic_cast<TWinControl*>(page.FindComponent(L"Logo"));
            ASSERT_NE(logo, nullptr);
            logo->SetBounds(20, 12, 90, 30);
            logo->SetText(L"Édition");
            page.designer->SaveFormToFile(saved, isText);
        }
        TProbePage page(nullptr);
        page.designer->LoadFormFromFile(saved, isText);
        auto* logo = dynamic_cast<TWinControl*>(page.FindComponent(L"Logo"));
        ASSERT_NE(logo, nullptr);
        EXPECT_EQ(logo->BoundsRect().left, 20);
        EXPECT_EQ(logo->Width(), 90);
        EXPECT_EQ(logo->Text(), L"Édition");
        EXPECT_EQ(logo->Parent(), page.FindComponent(L"Banner"));
        // The page's own designer is not in the file, so no second one.
        EXPECT_EQ(page.FindComponent(L"Designer"), page.designer);
        EXPECT_EQ(page.FindComponent(L"RFDesigner2"), nullptr);
        auto* next = dynamic_cast<TControl*>(page.FindComponent(L"NextButton"));
        ASSERT_NE(next, nullptr);
        next->Click();
        EXPECT_EQ(page.clicked, std::vector<TObject*>{next});
    }
}

// The form designer's program shows a page in a plain form: the file it
// saves keeps the class the page's file names for its root, so the page
// still loads as the dialog page it was.
TEST_F(FormWriter, SavedPageKeepsTheClassItsFileNamedForTheRoot) {
    test::TempDir dir;
    for (bool isText : {false, true}) {
        SCOPED_TRACE(isText ? "text" : "binary");
        std::wstring saved = dir / (isText ? L"kept.txt" : L"kept.dfm");
        TForm shown(nullptr);
        auto* designer = new TRFDesigner(&shown);
        designer->LoadFormFromFile(std::wstring(KF_BUILT_FIXTURES) + L"\\welcome.dfm", false);
        designer->SaveFormToFile(saved, isText);
        std::string data = test::ReadBytes(saved);
        if (isText) {
            EXPECT_TRUE(data.starts_with("\xEF\xBB\xBFobject WelcomePage: TPoolTemplate\r\n") ||
                        data.starts_with("\xEF\xBB\xBFobject WelcomePage: TPoolTemplate\n"))
                << data.substr(0, 60);
            continue;
        }
        EXPECT_EQ(data.substr(0, 17), std::string("\xFF\x0A\0TPOOLTEMPLATE\0", 17));
        auto bytes = test::Bytes(data);
        TStreamObject root = ParseBinaryStream(bytes.subspan(static_cast<size_t>(ComponentStreamOffset(bytes))));
        EXPECT_EQ(root.ClassName, L"TPoolTemplate");
        EXPECT_EQ(root.Name, L"WelcomePage");
    }
}
