#pragma once
// Page rules: the side file of a dialog page (its form file's name with
// ".zovf" appended) holds one rule a line, read as
//   XXXXControl.Property = Value)  THEN  Target.Property := Value;
// (the first four characters are skipped unread; " <> " in place of " = "
// asks for a difference). A rule sets the target property when the tested
// property's text compares as asked. Values of the form Control.Property
// stand for that property's current text.
#include <string>
#include <string_view>
#include <vector>

namespace kf {

class TComponent;

struct TPageRule {
    bool IsNotEqual = false;
    std::wstring CondControl;
    std::wstring CondProperty;
    std::wstring CompareValue;
    std::wstring TargetControl;
    std::wstring TargetProperty;
    std::wstring AssignValue;
};

// Splits one rule line. A separator that is missing leaves its field empty
// and drops as many characters as it has; a malformed line never raises.
TPageRule ParsePageRule(std::wstring_view line);

// The lines of a rules file (UTF-8, a byte-order mark skipped, CR LF, LF or
// CR ending a line; blank lines kept). Raises EEngineError naming the file
// when it cannot be read.
std::vector<std::wstring> LoadPageRulesFile(const std::wstring& formFile);

// The text of a published property of the first component that Page owns
// with that name and property (both without regard to case); empty when
// none has it.
std::wstring GetControlProperty(TComponent& page, std::wstring_view control, std::wstring_view property);
// Writes the property found the same way (only when its text differs);
// nothing when none is found. Raises EPropertyException for a text that
// does not fit the property.
void SetControlProperty(TComponent& page, std::wstring_view control, std::wstring_view property,
                        const std::wstring& value);
// The text of the property Value names when it has the form
// Control.Property (two identifiers) and the page has that control and
// property; else Value itself.
std::wstring ResolvePropertyReference(TComponent& page, const std::wstring& value);

// Applies the rules in order; later rules see what earlier ones wrote. A
// property write that raises ends the pass with that error.
void ApplyPageRules(TComponent& page, const std::vector<std::wstring>& rules);

}  // namespace kf
