#include "ui/Reader.h"

#include <gtest/gtest.h>

#include "ProbeClasses.h"
#include "StreamHelpers.h"
#include "ui/UiError.h"

using namespace kf;
using namespace kf::probe;
using kf::test::Binary;
using kf::test::Bytes;
using kf::test::LenientReader;

namespace {

const wchar_t* const EveryKind = LR"(
object Page: TProbeRoot
  object First: TProbe
    Count = -5
    Level = lvHigh
    Big = 5000000000
    Letter = 'Z'
    Shape = psTriangle
    Flag = True
    Styles = [ssBold, ssDim]
    Ratio = 0.25
    When = 45000.5
    Caption = 'Gr'#252#223'e '#26085
    Lines.Strings = (
      'one'
      'two')
    Font.Name = 'Arial'
    Font.Size = 12
    Columns = <
      item
        Title = 'A'
      end
      item
        Title = 'B'
        Width = 7
      end>
    Partner = Second
    OnPing = Ping
    Blob = {0102FF}
    object Inner: TProbe
      Count = 3
    end
  end
  object Second: TProbe
  end
end
)";

TProbe* Probe(TComponent& root, const wchar_t* name) { return dynamic_cast<TProbe*>(root.FindComponent(name)); }

}  // namespace

TEST(Reader, ReadsEveryPropertyKindIntoNewComponents) {
    RegisterProbeClasses();
    TProbeRoot root(nullptr);
    std::string stream = Binary(EveryKind);
    TReader(Bytes(stream)).ReadRootComponent(root);

    EXPECT_EQ(root.Name(), L"Page");
    ASSERT_EQ(root.ComponentCount(), 3);
    TProbe* first = Probe(root, L"First");
    TProbe* second = Probe(root, L"Second");
    TProbe* inner = Probe(root, L"Inner");
    ASSERT_TRUE(first && second && inner);
    EXPECT_EQ(first->Count, -5);
    EXPECT_EQ(first->Level, 100);
    EXPECT_EQ(first->Big, 5000000000);
    EXPECT_EQ(first->Letter, L'Z');
    EXPECT_EQ(first->Shape, TShape::Triangle);
    EXPECT_TRUE(first->Flag);
    EXPECT_EQ(first->Styles, (1u << ssBold) | (1u << ssDim));
    EXPECT_DOUBLE_EQ(first->Ratio, 0.25);
    EXPECT_DOUBLE_EQ(first->When, 45000.5);
    EXPECT_EQ(first->Caption, L"Gr\u00fc\u00dfe \u65e5");
    EXPECT_EQ(first->Lines.Text(), L"one\r\ntwo\r\n");
    EXPECT_EQ(first->Font.Name, L"Arial");
    EXPECT_EQ(first->Font.Size, 12);
    ASSERT_EQ(first->Columns.Count(), 2);
    EXPECT_EQ(static_cast<TProbeColumn*>(first->Columns.Items(1))->Title, L"B");
    EXPECT_EQ(static_cast<TProbeColumn*>(first->Columns.Items(1))->Width, 7);
    EXPECT_EQ(static_cast<TProbeColumn*>(first->Columns.Items(0))->Width, 50);
    EXPECT_EQ(first->Partner(), second);  // a reference to a later object
    EXPECT_EQ(first->Blob, std::string("\x01\x02\xFF", 3));
    first->OnPing(first);
    EXPECT_EQ(root.pings, std::vector<TObject*>{first});

    EXPECT_EQ(first->ParentProbe, &root);
    EXPECT_EQ(inner->ParentProbe, first);
    EXPECT_EQ(inner->Owner(), &root);
    for (TProbe* p : {first, second, inner}) {
        EXPECT_EQ(p->LoadedCalls, 1);
        EXPECT_FALSE(p->InState(csLoading | csReading));
    }
}

TEST(Reader, RootNameIsMadeUniqueAmongGlobalComponents) {
    TProbeRoot page(nullptr), page1(nullptr);
    page.SetName(L"Page");
    page1.SetName(L"PAGE_1");
    AddGlobalComponent(&page);
    AddGlobalComponent(&page1);
    TProbeRoot root(nullptr);
    std::string stream = Binary(L"object Page: TProbeRoot end");
    TReader(Bytes(stream)).ReadRootComponent(root);
    RemoveGlobalComponent(&page);
    RemoveGlobalComponent(&page1);
    EXPECT_EQ(root.Name(), L"Page_2");
}

TEST(Reader, RecoverableErrorsGoToTheHookOrAreRaised) {
    RegisterProbeClasses();
    struct Case {
        const wchar_t* Body;
        const wchar_t* Message;
        bool Deferred = false;  // references are resolved after the whole stream
    } cases[] = {
        {L"object X: TNoSuchClass Count = 1 object Y: TProbe end end", L"Class TNoSuchClass not found"},
        {L"object P: TProbe Colour = 1 end", L"Error reading P.Colour: Property Colour does not exist"},
        {L"object P: TProbe Shape = psOval end", L"Error reading P.Shape: Invalid property value"},
        {L"object P: TProbe Styles = [ssBold, ssOdd] end", L"Error reading P.Styles: Invalid property value"},
        {L"object P: TProbe Level = lvMedium end", L"Error reading P.Level: Invalid property value"},
        {L"object P: TProbe Level = 5000 end", L"Error reading P.Level: Invalid property value"},
        {L"object P: TProbe Count = 'x' end", L"Error reading P.Count: Invalid property value"},
        {L"object P: TProbe OnPing = Nobody end", L"Error reading P.OnPing: Invalid property value"},
        {L"object P: TProbe OnPing = Other end", L"Error reading P.OnPing: Invalid property value"},
        {L"object P: TProbe Partner = Ghost end", L"Error reading P.Partner: Invalid property value", true},
        {L"object P: TProbe Lines = 3 end", L"Error reading P.Lines: Invalid property value"},
        {L"object P: TProbe Font.Colour = 3 end", L"Error reading P.Font.Colour: Property Colour does not exist"},
        {L"inherited P: TProbe end", L"Ancestor for 'P' not found"},
    };
    for (const Case& c : cases) {
        std::wstring text = std::wstring(L"object Page: TProbeRoot ") + c.Body +
                            L" object Last: TProbe Count = 9 end end";
        std::string stream = Binary(text);
        TProbeRoot lenientRoot(nullptr);
        LenientReader lenient(Bytes(stream));
        lenient.ReadRootComponent(lenientRoot);
        EXPECT_EQ(lenient.Messages, std::vector<std::wstring>{c.Message}) << c.Body;
        ASSERT_NE(Probe(lenientRoot, L"Last"), nullptr) << c.Body;  // reading went on
        EXPECT_EQ(Probe(lenientRoot, L"Last")->Count, 9);

        TProbeRoot strictRoot(nullptr);
        try {
            TReader(Bytes(stream)).ReadRootComponent(strictRoot);
            ADD_FAILURE() << "no error for " << testing::PrintToString(std::wstring(c.Body));
        } catch (const EReadError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        EXPECT_EQ(Probe(strictRoot, L"Last") != nullptr, c.Deferred) << c.Body;
    }
}

TEST(Reader, SkippedClassTakesItsChildrenAlong) {
    RegisterProbeClasses();
    std::string stream = Binary(L"object Page: TProbeRoot object X: TNoSuchClass object Y: TProbe end end end");
    TProbeRoot root(nullptr);
    LenientReader(Bytes(stream)).ReadRootComponent(root);
    EXPECT_EQ(root.ComponentCount(), 0);
}

TEST(Reader, ErrorsInOwnStreamDataAreRaisedEvenWhenHandled) {
    RegisterProbeClasses();
    std::string stream = Binary(
        L"object Page: TProbeRoot object Kept: TProbe end object Bad: TProbe Blob = 'text' end end");
    TProbeRoot root(nullptr);
    try {
        LenientReader(Bytes(stream)).ReadRootComponent(root);
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), L"Blob data expected");
    }
    // The component being read when the error came is freed; earlier ones stay.
    EXPECT_NE(Probe(root, L"Kept"), nullptr);
    EXPECT_EQ(Probe(root, L"Bad"), nullptr);
    EXPECT_FALSE(Probe(root, L"Kept")->InState(csLoading));
}
