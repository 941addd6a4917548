#include "engine/core/CompiledScript.h"

#include "engine/core/Text.h"

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kf {

namespace {

constexpr std::wstring_view kListEnd = L"$";

// Reads the decoded text line by line; every read names the section and
// the field it is for, so that a short or malformed script says where.
class SectionReader {
public:
    explicit SectionReader(std::wstring_view text) : text_(text) {
        if (!text_.empty() && text_[0] == L'\xFEFF') text_.remove_prefix(1);
    }

    std::wstring Line(int section, std::wstring_view field) {
        std::wstring_view line;
        if (!Next(line)) Fail(section, field, L"is truncated: it ends in");
        return std::wstring(line);
    }

    void List(int section, std::wstring_view field, TTextList& list) {
        for (std::wstring_view line;;) {
            if (!Next(line)) Fail(section, field, L"is truncated: it ends in");
            if (line == kListEnd) return;
            list.Add(std::wstring(line));
        }
    }

    // A decimal number at the start of the line; the rest of the line is
    // not read.
    long long Integer(int section, std::wstring_view field, long long min, long long max) {
        std::wstring line = Line(section, field);
        std::wstring token = Trim(line);
        token = token.substr(0, token.find_first_of(L" \t"));
        long long value = 0;
        if (!TryTextToInt(token, value) || value < min || value > max)
            Fail(section, field, L"is malformed: \"" + line + L"\" is no valid number in");
        return value;
    }

    [[noreturn]] static void Fail(int section, std::wstring_view field, std::wstring_view what) {
        throw EScriptFormatError(L"The compiled script " + std::wstring(what) + L" section " +
                                 IntToText(section) + L" (" + std::wstring(field) + L").");
    }

private:
    bool Next(std::wstring_view& line) {
        if (pos_ >= text_.size()) return false;
        size_t end = text_.find(L'\n', pos_);
        if (end == std::wstring_view::npos) end = text_.size();
        line = text_.substr(pos_, end - pos_);
        if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
        pos_ = end + 1;
        return true;
    }

    std::wstring_view text_;
    size_t pos_ = 0;
};

// A list line "$" cannot be stored as such: the writer stores either
// placeholder, and the reader turns both back into "$".
void ReadParameterStore(SectionReader& in, TTextList& store) {
    TTextList stored;
    in.List(3, L"parameter store", stored);
    for (const std::wstring& line : stored.Lines())
        store.Add(SameText(line, L"$WILD_DOLLAR$") || SameText(line, L"$DOLLAR$") ? std::wstring(kListEnd) : line);
}

void ReadScriptLineSections(SectionReader& in, ScriptLists& lists) {
    in.List(1, L"command names", lists.CommandNames);
    in.List(2, L"parameter keys", lists.ParameterKeys);
    ReadParameterStore(in, lists.ParameterStore);
    in.List(4, L"line flags", lists.LineFlags);
}

void ReadProductSections(SectionReader& in, CompiledScriptValues& v) {
    v.ProductCode = in.Line(5, L"product code");
    v.ProductTitle = in.Line(5, L"product title");
    v.ScriptProductTitle = v.ProductTitle;
    in.List(5, L"plug-in commands", v.PluginCommands);
    UninstallTexts& u = v.Uninstall;
    for (std::wstring* text : {&u.Publisher, &u.Contact, &u.HelpLink, &u.URLUpdateInfo, &u.Comments,
                               &u.DisplayVersion})
        *text = in.Line(6, L"uninstall entry texts");
    in.List(6, L"setup value pairs", v.SetupValuePairs);
}

void ReadLayoutSections(SectionReader& in, ScriptLists& lists, CompiledScriptValues& v) {
    in.List(7, L"web media blocks", lists.WebMediaBlocks);
    v.BuildMode = static_cast<int>(in.Integer(8, L"build mode", INT_MIN, INT_MAX));
    in.List(8, L"component sizes", v.ComponentSizes);
    v.RevisionCode = in.Line(9, L"revision code");
    in.List(9, L"payload files", v.PayloadFiles);
    v.LanguageDialog = in.Line(10, L"language selection flag") == L"TRUE";
    v.DefaultLanguage = in.Line(10, L"default language");
    in.List(10, L"command headers", v.CommandHeaders);
    in.List(11, L"build constants", v.BuildConstants);
    in.Integer(12, L"code page", INT_MIN, INT_MAX);
    in.List(12, L"source references", v.SourceRefs);
    v.NativeProgressTotal = in.Integer(13, L"native progress total", LLONG_MIN, LLONG_MAX);
    in.List(13, L"payload headers", v.PayloadHeaders);
    in.List(14, L"include references", v.IncludeRefs);
    v.BuildDate = in.Line(15, L"build date");
}

struct ListShape {
    int Section;
    std::wstring_view Field;
    const TTextList* List;
    size_t GroupSize;  // 0: one entry per script line
};

// The per-line lists must line up with the command names and the grouped
// lists must hold whole groups; otherwise a lookup far into the run would
// fail on a list index instead of the start-up on a clear message.
void CheckShapes(const ScriptLists& lists, const CompiledScriptValues& v) {
    const ListShape shapes[] = {
        {2, L"parameter keys", &lists.ParameterKeys, 0},     {4, L"line flags", &lists.LineFlags, 0},
        {7, L"web media blocks", &lists.WebMediaBlocks, 0},  {12, L"source references", &v.SourceRefs, 0},
        {14, L"include references", &v.IncludeRefs, 0},     {6, L"setup value pairs", &v.SetupValuePairs, 2},
        {8, L"component sizes", &v.ComponentSizes, 2},       {9, L"payload files", &v.PayloadFiles, 3},
        {10, L"command headers", &v.CommandHeaders, 2},      {11, L"build constants", &v.BuildConstants, 2},
        {13, L"payload headers", &v.PayloadHeaders, 4},
    };
    const size_t lines = lists.CommandNames.Count();
    for (const ListShape& shape : shapes) {
        const size_t count = shape.List->Count();
        if (shape.GroupSize == 0 && count != lines)
            SectionReader::Fail(shape.Section, shape.Field,
                                L"is malformed: " + IntToText(count) + L" entries for " + IntToText(lines) +
                                    L" script lines in");
        if (shape.GroupSize != 0 && count % shape.GroupSize != 0)
            SectionReader::Fail(shape.Section, shape.Field,
                                L"is malformed: an incomplete group of " + IntToText(shape.GroupSize) +
                                    L" lines in");
    }
}

}  // namespace

void ParseCompiledScript(std::string_view bytes, ScriptLists& lists, CompiledScriptValues& values) {
    const std::wstring text = Utf8ToWide(bytes);
    SectionReader in(text);
    ScriptLists readLists;
    CompiledScriptValues readValues;
    ReadScriptLineSections(in, readLists);
    ReadProductSections(in, readValues);
    ReadLayoutSections(in, readLists, readValues);
    CheckShapes(readLists, readValues);
    lists = std::move(readLists);
    values = std::move(readValues);
}

void ReadCompiledScript(const std::wstring& path, ScriptLists& lists, CompiledScriptValues& values) {
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    if (!file.is_open()) throw EEngineError(L"Cannot open the compiled script " + path + L".");
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) throw EEngineError(L"Cannot read the compiled script " + path + L".");
    ParseCompiledScript(bytes, lists, values);
}

}  // namespace kf
