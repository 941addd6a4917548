#pragma once
// The lowest layer of the viewer's document model: the attributes of a
// parsed tag, the link being read, the anchor registry, the characters of a
// text run with the source position of each, and the two sinks that take a
// document's selected text, one counting, one copying.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "html/HtmlSymbols.h"

namespace kf {

// Markers in section text: a form control, an image or panel, a forced line break.
inline constexpr wchar_t kFormControlMarker = 2;
inline constexpr wchar_t kImageMarker = 4;
inline constexpr wchar_t kLineBreakMarker = 8;
// The marker of an inline object: a form control, an image or a panel.
inline constexpr bool IsObjectMarker(wchar_t ch) { return ch == kFormControlMarker || ch == kImageMarker; }

// Alignment codes shared by images, floats, form controls, blocks and cells.
enum TAlignmentCode : int {
    kAlignNone = 0, kAlignTop = 1, kAlignMiddle = 2, kAlignBaseline = 3, kAlignBottom = 4, kAlignLeft = 5,
    kAlignRight = 6, kAlignJustify = 7, kAlignSub = 8, kAlignSuper = 9,
};

enum class THtQuirksMode { qmDetect, qmStandards, qmQuirks };

enum class TWidthType { wtNone, wtAbsolute, wtPercent, wtRelative };
// Percent values are in tenths of a per cent; relative ones the weight of a "*".
struct TWidthSpec {
    int Value = 0;
    TWidthType Kind = TWidthType::wtNone;
    bool operator==(const TWidthSpec&) const = default;
};
TWidthSpec ConvertWidthSpec(int value, std::wstring_view text);

// One attribute of a parsed tag: Text as written (references decoded),
// NumValue the number the parser read from it.
struct TAttribute {
    Symbol Sym = Symbol::UnknownAttrSy;
    std::wstring AttrName;
    std::wstring Text;
    double NumValue = 0;
    int IntValue = 0;  // NumValue truncated toward zero
    int CodePage = 0;
};

class TAttributeList {
public:
    void Add(TAttribute attribute) { items_.push_back(std::move(attribute)); }
    void Clear();
    const std::vector<TAttribute>& Items() const { return items_; }
    // The first attribute with Symbol; null when none.
    const TAttribute* Find(Symbol symbol) const;
    // The CLASS words lower-cased, sorted and joined by full stops ("big.note").
    std::wstring ClassNames() const;
    // The first ID lower-cased; kept until Clear.
    std::wstring IdName() const;
    std::wstring TitleText() const;
    // The STYLE text as written, for the style layer to parse.
    std::wstring StyleText() const;
    // One "name=value" line per attribute, in source order.
    std::vector<std::wstring> NameValueList() const;

private:
    std::vector<TAttribute> items_;
    mutable std::wstring cachedId_;
};

// The link currently being read: Start and Last are source positions, -1
// when not set; every Assign takes the next process-wide link number.
struct TUrlTarget {
    std::wstring Url, Target, AttributesText;
    int LinkID = 0;
    int Start = -1;
    int Last = -1;
    int TabIndex = 0;
    bool Visited = false;  // the viewer has been at its target

    void Assign(std::wstring_view url, std::wstring_view target, int start, const TAttributeList& attributes);
    void Clear();
};

// Anything an id or a name points at.
class TIDObject {
public:
    virtual ~TIDObject() = default;
};

// Name -> object, names compared without case; the last registration of a
// name wins (and frees the earlier object when the list owned it).
class TIDObjectList {
public:
    void AddObject(std::wstring_view name, TIDObject* object);
    void AddOwned(std::wstring_view name, std::unique_ptr<TIDObject> object);
    TIDObject* Find(std::wstring_view name) const;
    void Clear() { items_.clear(); }
    size_t Count() const { return items_.size(); }
    // Upper-cased names in order, for dumps.
    std::vector<std::wstring> Names() const;

private:
    struct TEntry {
        TIDObject* Object = nullptr;
        std::unique_ptr<TIDObject> Owned;
    };
    std::map<std::wstring, TEntry> items_;  // keys upper-cased
};

class TCharCollection {
public:
    void AddChar(wchar_t ch, int position);
    // Every character of S gets Position: a reference expanded to several
    // characters keeps the position of its "&".
    void AddString(std::wstring_view s, int position);
    // Characters whose positions are Position, Position + Step and so on.
    void AddRun(std::wstring_view s, int position, int step);
    int Count() const { return static_cast<int>(chars_.size()); }
    const std::wstring& Chars() const { return chars_; }
    const std::vector<int>& Positions() const { return positions_; }

protected:
    std::wstring chars_;
    std::vector<int> positions_;
};

class TokenObj : public TCharCollection {
public:
    void Clear();
    void AddCollection(const TCharCollection& collection);
    // Keeps at most N characters.
    void Truncate(int n);
    const std::wstring& GetString() const { return chars_; }
};

class SelTextCount {
public:
    virtual ~SelTextCount() = default;
    virtual void AddText(std::wstring_view text);
    // The characters counted.
    virtual int Terminate() { return charCount_; }

protected:
    int charCount_ = 0;
};

// Copies into a caller's buffer of Size characters, terminator included;
// what does not fit is dropped.
class SelTextBuf : public SelTextCount {
public:
    SelTextBuf(wchar_t* buffer, int size) : buffer_(buffer), size_(size) {}
    void AddText(std::wstring_view text) override;
    // The characters written, terminator included.
    int Terminate() override;

private:
    wchar_t* buffer_;
    int size_;
};

// 1-based position of the first Sub in S; 0 when there is none or Sub is empty.
int WidePos(std::wstring_view sub, std::wstring_view s);

}  // namespace kf
