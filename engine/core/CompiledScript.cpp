#include "engine/core/CompiledScript.h"

#include "engine/core/Text.h"

#include <climits>
#include <filesystem>
#include <fstream>

namespace kf {

namespace {

constexpr std::wstring_view kListEnd = L"$";

// The script's lines as UTF-8 bytes, each without its line end.
class ILineSource {
public:
    virtual ~ILineSource() = default;
    virtual bool Next(std::string_view& line) = 0;
};

// The lines of bytes held in memory.
class TByteLines : public ILineSource {
public:
    explicit TByteLines(std::string_view bytes) : bytes_(bytes) {}
    bool Next(std::string_view& line) override {
        if (pos_ >= bytes_.size()) return false;
        size_t end = bytes_.find('\n', pos_);
        if (end == std::string_view::npos) end = bytes_.size();
        line = bytes_.substr(pos_, end - pos_);
        pos_ = end + 1;
        return true;
    }

private:
    std::string_view bytes_;
    size_t pos_ = 0;
};

// The lines of a file from an offset on, read a chunk at a time as they are
// asked for: what follows the last line asked for is never held, at most a
// chunk of it read.
class TFileLines : public ILineSource {
public:
    TFileLines(const std::wstring& path, uint64_t offset)
        : path_(path), file_(std::filesystem::path(path), std::ios::binary) {
        if (!file_.is_open()) throw EEngineError(L"Cannot open the compiled script " + path + L".");
        file_.seekg(static_cast<std::streamoff>(offset));
    }
    bool Next(std::string_view& line) override {
        size_t end = read_.find('\n', pos_);
        // Each chunk is searched once, however long the line.
        for (size_t searched = read_.size(); end == std::string::npos && ReadChunk(); searched = read_.size())
            end = read_.find('\n', searched);
        if (pos_ >= read_.size()) return false;
        if (end == std::string::npos) end = read_.size();
        line = std::string_view(read_).substr(pos_, end - pos_);
        pos_ = std::min(end + 1, read_.size());
        return true;
    }
    // The bytes of the lines asked for, line ends included.
    std::string TakeLinesRead() {
        read_.resize(pos_);
        return std::move(read_);
    }

private:
    static constexpr size_t kChunk = 1 << 16;
    // Far beyond any script an authoring tool writes, and within what a
    // 32-bit build can hold with the lists read from it: a script that has
    // not ended by then is no script, whatever follows.
    static constexpr size_t kMaxBytes = size_t(256) << 20;

    bool ReadChunk() {
        if (file_.bad()) throw EEngineError(L"Cannot read the compiled script " + path_ + L".");
        if (read_.size() >= kMaxBytes)
            throw EEngineError(L"The compiled script in " + path_ + L" does not end within 256 MB.");
        if (!file_) return false;
        const size_t before = read_.size();
        read_.resize(before + kChunk);
        file_.read(read_.data() + before, kChunk);
        read_.resize(before + static_cast<size_t>(file_.gcount()));
        return read_.size() > before;
    }

    std::wstring path_;
    std::ifstream file_;
    std::string read_;
    size_t pos_ = 0;
};

// Reads the script line by line, each decoded on its own; every read names
// the section and the field it is for, so that a short or malformed script
// says where.
class SectionReader {
public:
    explicit SectionReader(ILineSource& source) : source_(source) {}

    std::wstring Line(int section, std::wstring_view field) {
        std::wstring line;
        if (!Next(line)) Fail(section, field, L"is truncated: it ends in");
        return line;
    }

    void List(int section, std::wstring_view field, TTextList& list) {
        for (std::wstring line;;) {
            if (!Next(line)) Fail(section, field, L"is truncated: it ends in");
            if (line == kListEnd) return;
            list.Add(std::move(line));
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
    bool Next(std::wstring& line) {
        std::string_view bytes;
        if (!source_.Next(bytes)) return false;
        if (!bytes.empty() && bytes.back() == '\r') bytes.remove_suffix(1);
        if (first_ && bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
        first_ = false;
        line = Utf8ToWide(bytes);
        return true;
    }

    ILineSource& source_;
    bool first_ = true;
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

// The sections in their order; Lists and Values change only when the
// whole script was read.
void ReadSections(ILineSource& source, ScriptLists& lists, CompiledScriptValues& values) {
    SectionReader in(source);
    ScriptLists readLists;
    CompiledScriptValues readValues;
    ReadScriptLineSections(in, readLists);
    ReadProductSections(in, readValues);
    ReadLayoutSections(in, readLists, readValues);
    CheckShapes(readLists, readValues);
    lists = std::move(readLists);
    values = std::move(readValues);
}

}  // namespace

void ParseCompiledScript(std::string_view bytes, ScriptLists& lists, CompiledScriptValues& values) {
    TByteLines lines(bytes);
    ReadSections(lines, lists, values);
}

std::string ReadAppendedScript(const std::wstring& path, uint64_t offset) {
    TFileLines lines(path, offset);
    ScriptLists lists;
    CompiledScriptValues values;
    try {
        ReadSections(lines, lists, values);
    } catch (const EScriptFormatError&) {
        // What was read raises the same error where the script is parsed.
    }
    return lines.TakeLinesRead();
}

void ReadCompiledScript(const std::wstring& path, ScriptLists& lists, CompiledScriptValues& values) {
    ParseCompiledScript(ReadAppendedScript(path, 0), lists, values);
}

}  // namespace kf
