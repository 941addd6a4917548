// The settings-file commands: "Get INI File Settings" reads one key of an
// INI file, "Get XML File Settings" reads texts or attribute values along
// an element path, "Evaluate XPath Query" returns what XPath expressions
// select, and "Edit XML File" creates, changes or deletes elements and
// attributes. Each works with WOW64 file-system redirection off. A command
// that cannot do what it was asked says why in the trace and in
// "LASTERROR", and the script goes on, the result variable keeping what it
// had; a file in an encoding the system cannot convert is a runtime error
// of the line. "Edit XML File" never replaces a file it could not read nor
// a document under another top element, and replaces the file it edits
// atomically.
#include "engine/core/ScriptVariables.h"
#include "engine/core/Text.h"
#include "engine/core/TextFile.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GuardedRead.h"
#include "engine/platform/IniFile.h"
#include "engine/platform/SystemError.h"
#include "interpreter/CommandParams.h"
#include "interpreter/CommandTable.h"
#include "interpreter/WrittenFileRestart.h"
#include "xml/XmlDom.h"
#include "xml/XmlEncoding.h"
#include "xml/XmlLookupTables.h"
#include "xml/XmlNamespaces.h"
#include "xml/XmlXPath.h"

#include <windows.h>

#include <algorithm>
#include <new>
#include <optional>

namespace kf {

namespace {

using namespace xml;

enum TEditCode { kChangeOnly = 1, kAddElement = 2, kDeleteElements = 3, kDeleteAttributes = 4 };

// Element names separated by backslashes, the document element first.
std::vector<std::wstring> SplitElementPath(std::wstring_view path) {
    std::vector<std::wstring> names;
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find(L'\\', start);
        if (end == std::wstring_view::npos) end = path.size();
        names.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

// The element children of Parent named Name, the last one first, as long
// as the caller holds their document.
std::vector<TXMLElement*> ChildrenNamed(const TXMLNode& parent, std::wstring_view name) {
    std::vector<TXMLElement*> found;
    for (TXMLNode* child = parent.LastChildNode(); child; child = child->PreviousNode())
        if (child->nodeType() == ELEMENT_NODE && child->NameView() == name)
            found.push_back(static_cast<TXMLElement*>(child));
    return found;
}

void AppendLine(std::wstring& result, std::wstring_view value) {
    if (!result.empty()) result += kNewlineToken;
    result += value;
}

// Element and attribute names a command was given: a name no reader takes
// is a mistake in the script. A read would find nothing by it, and an edit
// would leave a file that no later run, this one included, reads again.
void RequireXmlNames(const std::vector<std::wstring>& names, std::wstring_view outcome) {
    for (const std::wstring& name : names)
        if (!IsXmlName(name)) throw EEngineError(L"\"" + name + L"\" is not an XML name; " + std::wstring(outcome));
}

// An encoding name as a declaration gives it: a letter, then letters,
// digits, ".", "_" and "-".
bool IsEncodingName(std::wstring_view name) {
    const auto letter = [](wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); };
    return !name.empty() && letter(name.front()) && std::all_of(name.begin(), name.end(), [&](wchar_t c) {
        return letter(c) || (c >= L'0' && c <= L'9') || c == L'.' || c == L'_' || c == L'-';
    });
}

// A file in an encoding this system cannot convert: its characters cannot
// be read, and an edit would change its bytes. Unlike the other errors of
// these commands, the script sees it.
class EUnconvertibleEncoding : public EEngineError {
public:
    using EEngineError::EEngineError;
};

// A document read from the bytes of File; raises when it is not well-formed,
// the message ending in Outcome: what the command did not do. A document
// to edit keeps the file's form, so that a save changes only what the
// edit did.
XmlDocument ParseXmlFile(const std::wstring& file, const std::string& bytes, bool keepWhitespace,
                         std::wstring_view outcome, bool toEdit = false) {
    XmlDocument document = NewXmlDocument();
    document->setKeepWhitespace(keepWhitespace);
    document->setKeepFileForm(toEdit);
    if (!document->loadFromStream(bytes)) {
        const TXMLParseError& error = document->lastParseError();
        const std::wstring place =
            L" (" + std::to_wstring(error.line) + L", " + std::to_wstring(error.column) + L"): " + error.message;
        if (error.code == kErrorEncoding || error.code == kErrorCodePage) throw EUnconvertibleEncoding(file + place);
        throw EEngineError(L"Cannot read file \"" + file + L"\" as XML" + place + L"; " + std::wstring(outcome));
    }
    return document;
}

// The document of File; none when the file is not there, which the read
// commands take for the empty text. One that is there but cannot be read
// (a folder at its name, a file held or refused) raises.
XmlDocument LoadXmlFileIfThere(const std::wstring& file) {
    std::string bytes;
    if (!ReadGuardedFile(file, bytes)) {
        const DWORD error = GetLastError();
        if (IsMissingFileError(error)) return nullptr;
        throw EEngineError(L"Cannot read file \"" + file + L"\": " + SystemErrorText(error) + L"; nothing was read");
    }
    return ParseXmlFile(file, bytes, true, L"nothing was read");
}

// The elements at the end of the path: at each inner step the first
// fitting child, at the last step all of them, the last one first.
std::vector<TXMLElement*> ElementsAtPath(const XmlDocument& document, const std::vector<std::wstring>& names) {
    const XmlElement root = document->documentElement();
    if (!root || names.empty() || root->NameView() != names[0]) return {};
    TXMLElement* current = root.get();
    for (size_t step = 1; step + 1 < names.size(); ++step) {
        std::vector<TXMLElement*> children = ChildrenNamed(*current, names[step]);
        if (children.empty()) return {};
        current = children.back();
    }
    return names.size() == 1 ? std::vector<TXMLElement*>{current} : ChildrenNamed(*current, names.back());
}

std::wstring GetXmlFileSettings(const TScriptRun& run) {
    const std::wstring file = ParamPath(run, 2);
    const std::wstring attribute = ParamText(run, 4);
    std::vector<std::wstring> path = SplitElementPath(ParamPath(run, 3));
    std::vector<std::wstring> names = path;
    if (!attribute.empty()) names.push_back(attribute);
    RequireXmlNames(names, L"nothing was read");
    const XmlDocument document = LoadXmlFileIfThere(file);
    if (!document) return {};
    std::wstring result;
    for (const TXMLElement* element : ElementsAtPath(document, path)) {
        if (attribute.empty())
            AppendLine(result, ReplaceAll(element->contentText(), L"\n", kNewlineToken));
        else if (const TXMLAttr* found = element->FindAttribute(attribute))
            AppendLine(result, found->ValueView());
    }
    return result;
}

// The expressions of a query joined by "+", blanks around each "+" removed.
std::vector<std::wstring> SplitQuery(std::wstring_view query) {
    std::vector<std::wstring> parts;
    for (;;) {
        const size_t plus = query.find(L'+');
        if (plus == std::wstring_view::npos) break;
        std::wstring_view part = query.substr(0, plus);
        while (!part.empty() && part.back() == L' ') part.remove_suffix(1);
        parts.emplace_back(part);
        query.remove_prefix(plus + 1);
        while (!query.empty() && query.front() == L' ') query.remove_prefix(1);
    }
    parts.emplace_back(query);
    return parts;
}

std::wstring NodeText(const XmlNode& node, long long kind) {
    switch (kind) {
    case 0: return node->markup();
    case 1: return node->nodeName();
    case 2: return node->nodeValue();
    case 3: return node->contentText();
    default: return {};
    }
}

// Every expression of the query is checked before the file is read: one
// beyond the subset is refused whether or not the file is there and an
// earlier expression selects anything for it to run from.
std::wstring EvaluateXPathQuery(const TScriptRun& run) {
    const std::wstring file = ParamPath(run, 1);
    const std::vector<std::wstring> expressions = SplitQuery(ParamPath(run, 2));
    for (const std::wstring& expression : expressions) CheckXPathExpression(expression);
    const long long kind = ParamNumber(run, 4);
    const XmlDocument document = LoadXmlFileIfThere(file);
    if (!document) return {};
    XmlNode start = document->documentElement();
    XmlNodeList selection;
    for (const std::wstring& expression : expressions) {
        if (!start) return {};  // an earlier expression selected nothing
        selection = XPathSelectNodes(start, expression);
        start = selection->length() > 0 ? selection->item(0) : nullptr;
    }
    std::wstring result;
    for (int i = 0; i < selection->length(); ++i) {
        if (i > 0) result += kNewlineToken;
        result += NodeText(selection->item(i), kind);
    }
    return result;
}

// The items of an attribute list: name and value, expanded.
std::vector<std::pair<std::wstring, std::wstring>> AttributeItems(std::wstring_view list) {
    std::vector<std::pair<std::wstring, std::wstring>> items;
    for (const std::wstring& item : FromCommaText(list)) {
        std::vector<std::wstring> fields = FromCommaText(item);
        if (fields.size() < 2) throw EConvertError(L"The attribute item \"" + item + L"\" has no value");
        items.emplace_back(ExpandScriptVariables(fields[0]), ExpandScriptVariables(fields[1]));
    }
    return items;
}

// Whether the element has exactly the text and the attributes asked for.
bool XmlNodeMatches(TXMLElement& element, std::wstring_view expectedText,
                    const std::vector<std::pair<std::wstring, std::wstring>>& attributes) {
    if (ReplaceAll(element.contentText(), L"\n", L"\r\n") != expectedText) return false;
    const int count = element.hasAttributes() ? element.attributes()->length() : 0;
    if (count != static_cast<int>(attributes.size())) return false;
    for (const auto& [name, value] : attributes) {
        XmlAttr attribute = element.getAttributeNode(name);
        if (!attribute || attribute->value() != value) return false;
    }
    return true;
}

struct TXmlEdit {
    std::wstring File;
    std::wstring Encoding;
    TOutputFormat Format = Compact;
    std::vector<std::wstring> Path;
    std::wstring Text;
    std::vector<std::pair<std::wstring, std::wstring>> Attributes;
    long long Code = 0;
    bool AllMatches = false;
    bool KeepWhitespace = false;
    bool Backup = false;

    bool ChangesOnly() const { return Code == kChangeOnly || Code == kDeleteElements || Code == kDeleteAttributes; }
    // Whether the edit may give a name a prefix or take a declaration of
    // one away, so that a name a reader of XML namespaces took may no longer
    // be bound where it stands.
    bool TouchesPrefixes() const {
        const auto prefixed = [](std::wstring_view name) { return name.find(L':') != std::wstring_view::npos; };
        return std::any_of(Path.begin(), Path.end(), prefixed) ||
               std::any_of(Attributes.begin(), Attributes.end(),
                           [&](const auto& item) { return prefixed(item.first) || item.first == L"xmlns"; }) ||
               (Code == kDeleteAttributes && Attributes.empty());
    }
};

TXmlEdit ReadEdit(const TScriptRun& run) {
    TXmlEdit edit;
    edit.File = ParamPath(run, 1);
    edit.Encoding = Param(run, 2);
    edit.Format = static_cast<TOutputFormat>(ParamNumber(run, 3));
    edit.Path = SplitElementPath(ParamPath(run, 4));
    edit.Text = ParamText(run, 5);
    edit.Attributes = AttributeItems(Param(run, 6));
    edit.Code = ParamNumber(run, 7);
    edit.AllMatches = ParamFlag(run, 8);
    edit.KeepWhitespace = ParamFlag(run, 9);
    edit.Backup = ParamFlag(run, 10);
    return edit;
}

// A copy of the bytes read beside the file, with its access list, under
// the first name ".backup. 0", 1, ... that no file, folder or link holds,
// taken off the restart queue as the edited file is.
void MakeBackup(const std::wstring& file, const std::string& bytes) {
    for (int number = 0;; ++number) {
        const std::wstring backup = file + L".backup. " + std::to_wstring(number);
        if (EntryExistsLongPath(backup)) continue;
        SaveWholeFile(backup, bytes, file);
        if (const std::wstring why = KeepWrittenFileAtRestart(backup); !why.empty()) throw EEngineError(why);
        return;
    }
}

// A save would write U+FFFD over the bytes of the file that its encoding
// does not allow, which the edit never touched: such a file is left as it is.
bool HoldsInvalidBytes(const TScriptRun& run, const XmlDocument& document, const std::wstring& file) {
    const std::optional<size_t> at = document->invalidByte();
    if (!at) return false;
    ReportCommandError(run, {L"\"", file, L"\" holds bytes that its encoding does not allow (from byte ",
                             std::to_wstring(*at), L"); an edit would change them, so the file is left as it is"});
    return true;
}

// The document to edit: the file's, or a new one with a declaration when
// there is no file. A file that does not read as XML raises, so that it is
// never replaced by a new document; so does a name that is a link, whose
// target the edit would copy where the folder's users can read it.
// Null for a file that holds bytes its encoding does not allow. Only a
// file the edit may change is backed up.
XmlDocument OpenForEdit(const TScriptRun& run, const TXmlEdit& edit) {
    if (FileExistsLongPath(edit.File)) {
        std::string bytes;
        if (!ReadUnlinkedFile(edit.File, bytes))
            throw EEngineError(L"Cannot open file \"" + edit.File + L"\" to edit it: " +
                               SystemErrorText(GetLastError()) + L"; nothing was changed");
        XmlDocument document = ParseXmlFile(edit.File, bytes, edit.KeepWhitespace, L"nothing was changed", true);
        if (HoldsInvalidBytes(run, document, edit.File)) return nullptr;
        if (edit.Backup) MakeBackup(edit.File, bytes);
        return document;
    }
    if (!edit.Encoding.empty() && !CodePageOfName(edit.Encoding))
        throw EUnconvertibleEncoding(L"This system cannot convert text of the encoding \"" + edit.Encoding +
                                     L"\" for the new file \"" + edit.File + L"\".");
    if (!edit.Encoding.empty() && !IsEncodingName(edit.Encoding))
        throw EEngineError(L"\"" + edit.Encoding + L"\" is not an encoding name an XML declaration may give; \"" +
                           edit.File + L"\" was not made");
    XmlDocument document = NewXmlDocument();
    document->setKeepWhitespace(edit.KeepWhitespace);
    // Without a name the declaration names none, which is UTF-8: an empty
    // one is a declaration no reader takes.
    const std::wstring encoding = edit.Encoding.empty() ? L"" : L" encoding=\"" + edit.Encoding + L"\"";
    document->insertBefore(document->createProcessingInstruction(L"xml", L"version=\"1.0\"" + encoding), nullptr);
    return document;
}

// Walks the path from the document element, deleting (code 3), skipping
// (code 2) or taking the fitting children of each step, and creating
// missing elements unless the code only changes. Nothing when the command
// is to stop without saving. Changed tells whether the document was.
std::optional<std::vector<XmlElement>> WalkForEdit(const XmlDocument& document, const TXmlEdit& edit, bool& changed) {
    XmlElement current = document->documentElement();
    std::vector<XmlElement> matches;
    for (size_t step = 1; step < edit.Path.size(); ++step) {
        const bool last = step + 1 == edit.Path.size();
        XmlElement taken;
        for (TXMLElement* child : ChildrenNamed(*current, edit.Path[step])) {
            if (last && edit.Code == kDeleteElements) {
                if (!XmlNodeMatches(*child, edit.Text, edit.Attributes)) continue;
                child->Unlink();
                changed = true;
            } else if (last && edit.Code == kAddElement) {
                if (edit.AllMatches && XmlNodeMatches(*child, edit.Text, edit.Attributes)) return std::nullopt;
            } else {
                taken = std::static_pointer_cast<TXMLElement>(child->Ref());
                if (last) matches.push_back(taken);
            }
            if (!edit.AllMatches) break;
        }
        if (!taken) {
            if (edit.ChangesOnly()) break;
            taken = document->createElement(edit.Path[step]);
            current->appendChild(taken);
            changed = true;
            if (last) matches.push_back(taken);
        }
        current = taken;
    }
    return matches;
}

bool IsText(const TXMLNode& node) { return node.nodeType() == TEXT_NODE || node.nodeType() == CDATA_SECTION_NODE; }

// Whether the element's text is the one text node holding Text.
bool HoldsText(const TXMLElement& element, std::wstring_view text) {
    const TXMLNode* found = nullptr;
    for (const TXMLNode* child = element.FirstChildNode(); child; child = child->NextNode()) {
        if (!IsText(*child)) continue;
        if (found || child->nodeType() != TEXT_NODE) return false;
        found = child;
    }
    return found && found->ValueView() == text;
}

// A text would take the place of the elements an element holds, and all
// they hold would be lost: an element that holds any is refused, before
// the edit changed anything.
void RefuseTextOverElements(const std::vector<XmlElement>& matches, const TXmlEdit& edit) {
    for (const XmlElement& element : matches)
        for (const TXMLNode* child = element->FirstChildNode(); child; child = child->NextNode())
            if (child->nodeType() == ELEMENT_NODE)
                throw EEngineError(L"<" + element->nodeName() + L"> of \"" + edit.File +
                                   L"\" holds elements, which a text would take the place of; nothing was changed");
}

// The element's text becomes one text node where its first text stood;
// its comments and instructions stay.
void SetOwnText(TXMLDocument& document, TXMLElement& element, std::wstring_view text) {
    TXMLNode* first = element.FirstChildNode();
    while (first && !IsText(*first)) first = first->NextNode();
    const XmlNode added = document.createTextNode(text);
    element.insertBefore(added, first ? first->Ref() : nullptr);
    for (TXMLNode* child = element.FirstChildNode(); child;) {
        TXMLNode* next = child->NextNode();
        if (IsText(*child) && child != added.get()) child->Unlink();
        child = next;
    }
}

// Changed tells whether the element was.
void EditAttributes(const XmlDocument& document, TXMLElement& element, const TXmlEdit& edit, bool& changed) {
    if (edit.Attributes.empty() && edit.Code == kDeleteAttributes && element.hasAttributes()) {
        element.attributes()->clear();
        changed = true;
    }
    for (const auto& [name, value] : edit.Attributes) {
        XmlAttr existing = element.getAttributeNode(name);
        if (existing) {
            if (edit.Code == kDeleteElements || edit.Code == kDeleteAttributes) {
                element.attributes()->removeNamedItem(name);
                changed = true;
            } else if (edit.Code != kAddElement && existing->value() != value) {
                existing->setValue(value);
                changed = true;
            }
        } else if (!edit.ChangesOnly()) {
            XmlAttr added = document->createAttribute(name);
            added->setValue(value);
            element.attributes()->add(added);
            changed = true;
        }
    }
}

// A file without its document element is one no reader reads: a deletion
// by a path of one name, which could only ever take it, is refused, whether
// or not the element holds the text and attributes asked for (an empty
// text, which an element with children never holds, asked for no match).
[[noreturn]] void RefuseDeletingTheDocumentElement(TXMLElement& root, const TXmlEdit& edit) {
    throw EEngineError(L"<" + root.nodeName() + L"> is the document element of \"" + edit.File +
                       L"\", which a file cannot do without; nothing was deleted");
}

// A file whose names readers of XML namespaces all took is not saved with
// one they refuse (the .NET configuration reader would no longer start its
// program).
void RefuseUnboundNames(TXMLDocument& document, const TXmlEdit& edit) {
    if (const std::optional<std::wstring> name = FirstUnboundName(document))
        throw EEngineError(L"The edit of \"" + edit.File + L"\" would leave the name \"" + *name +
                           L"\", which readers of XML namespaces refuse (a prefix no xmlns declaration binds "
                           L"where it stands, a reserved one declared, or an attribute twice in one namespace); "
                           L"nothing was changed");
}

// The file's document edited, as bytes in the edit's format; nothing when
// the command is to stop without saving, or when the edit changed nothing,
// so that the file keeps its bytes and its time stamp. Read without its
// white space, the document holds none of the file's layout, and a
// formatted save lays it out from the elements alone; no second reading
// of the bytes trims what the edit or a reference put at a text's ends.
std::optional<std::string> EditedBytes(const TScriptRun& run, const TXmlEdit& edit) {
    const XmlDocument document = OpenForEdit(run, edit);
    if (!document) return std::nullopt;
    const bool checkPrefixes = edit.TouchesPrefixes() && !FirstUnboundName(*document);
    bool changed = false;
    XmlElement root = document->documentElement();
    // A path under another top element is a wrong path for this file, with
    // every code: a new top element would throw away everything the file
    // holds, and a change or a deletion would find nothing by it.
    if (root && root->nodeName() != edit.Path[0])
        throw EEngineError(L"The document element of \"" + edit.File + L"\" is <" + root->nodeName() +
                           L">, where the element path begins with <" + edit.Path[0] + L">; nothing was changed");
    if (!root) {
        if (edit.ChangesOnly()) return std::nullopt;
        root = document->createElement(edit.Path[0]);
        document->setDocumentElement(root);
        changed = true;
    }
    std::vector<XmlElement> matches{root};
    if (edit.Path.size() == 1 && edit.Code == kDeleteElements) RefuseDeletingTheDocumentElement(*root, edit);
    if (edit.Path.size() > 1) {
        auto walked = WalkForEdit(document, edit, changed);
        if (!walked) return std::nullopt;
        matches = std::move(*walked);
    }
    const bool setsText = !edit.Text.empty() && edit.Code != kDeleteElements && edit.Code != kDeleteAttributes;
    if (setsText) RefuseTextOverElements(matches, edit);
    for (const XmlElement& element : matches) {
        if (setsText && !HoldsText(*element, NormaliseLineEnds(edit.Text))) {
            SetOwnText(*document, *element, edit.Text);
            changed = true;
        }
        EditAttributes(document, *element, edit, changed);
    }
    if (!changed) return std::nullopt;
    if (checkPrefixes) RefuseUnboundNames(*document, edit);
    return document->saveToStream(edit.Format);
}


void EditXmlFile(const TScriptRun& run) {
    const TXmlEdit edit = ReadEdit(run);
    std::vector<std::wstring> names = edit.Path;
    for (const auto& [name, value] : edit.Attributes) names.push_back(name);
    RequireXmlNames(names, L"nothing was changed in \"" + edit.File + L"\"");
    const TGuardedPath way(edit.File);
    if (way.Error())
        throw EEngineError(L"Cannot open file \"" + edit.File + L"\" to edit it: " + SystemErrorText(way.Error()) +
                           L"; nothing was changed");
    std::optional<std::string> bytes = EditedBytes(run, edit);
    if (!bytes) return;
    try {
        SaveWholeFile(edit.File, *bytes);
    } catch (const EEngineError& error) {
        throw EEngineError(L"The edit of \"" + edit.File + L"\" was not saved: " + error.Message());
    }
    if (const std::wstring why = KeepWrittenFileAtRestart(edit.File); !why.empty()) throw EEngineError(why);
}

// Runs a body whose errors end the command while the script goes on: a
// file it could not read or save, a malformed file, parameter or XPath
// expression is a line in the trace and "LASTERROR". So is a file too large
// for the memory left (a 32-bit process has 2 GB); its document is gone by
// then. A file in an encoding the system cannot convert is a runtime error
// of the line.
template <class TBody>
void Guarded(const TScriptRun& run, TBody body) {
    TRedirectionOffFrame frame;
    try {
        body();
    } catch (const EUnconvertibleEncoding&) {
        throw;
    } catch (const EXMLXPath& error) {
        ReportCommandError(run, {L"the XPath query was not run: ", error.Message()});
    } catch (const EEngineError& error) {
        ReportCommandError(run, error.Message());
    } catch (const std::bad_alloc&) {
        ReportCommandError(run, L"not enough memory for the file; nothing was read or changed");
    }
}

// A missing file, section or key gives the empty text; a file that is
// there but cannot be read leaves the variable as it was, and the trace
// and "LASTERROR" say why, as the XML readers do.
void GetIniFileSettingsCommand(TScriptRun& run) {
    TRedirectionOffFrame frame;
    const std::wstring name = VariableName(Param(run, 1));
    const std::wstring section = ParamPathOnce(run, 3), key = ParamPathOnce(run, 4);
    std::wstring value;
    if (!section.empty() && !key.empty()) {
        const std::wstring file = ParamPathOnce(run, 2);
        if (const DWORD error = ReadIniValue(file, section, key, value)) {
            CreateResultVariable(run, name);
            return ReportCommandError(
                run, {L"Cannot read file \"", file, L"\": ", SystemErrorText(error), L"; nothing was read"});
        }
    }
    SetCommandResult(run, name, value);
}

void GetXmlFileSettingsCommand(TScriptRun& run) {
    Guarded(run, [&] {
        const std::wstring name = VariableName(Param(run, 1));
        CreateResultVariable(run, name);
        SetCommandResult(run, name, GetXmlFileSettings(run));
    });
}

void EvaluateXPathQueryCommand(TScriptRun& run) {
    Guarded(run, [&] {
        const std::wstring name = VariableName(Param(run, 3));
        CreateResultVariable(run, name);
        SetCommandResult(run, name, EvaluateXPathQuery(run));
    });
}

// A file that is not a full path, or an element path with a part that
// comes out empty, is a mistake in the script, which the script does see.
void EditXmlFileCommand(TScriptRun& run) {
    RequireFullPath(run, ParamPath(run, 1), L"file");
    RequireNamedParts(run, Param(run, 1), L"file");
    RequireNamedParts(run, Param(run, 4), L"path");
    Guarded(run, [&] { EditXmlFile(run); });
}

constexpr TCommandEntry kXmlCommands[] = {
    {L"Get INI File Settings", GetIniFileSettingsCommand},
    {L"Get XML File Settings", GetXmlFileSettingsCommand},
    {L"Evaluate XPath Query", EvaluateXPathQueryCommand},
    {L"Edit XML File", EditXmlFileCommand},
};

}  // namespace

std::span<const TCommandEntry> XmlCommands() { return kXmlCommands; }

}  // namespace kf
