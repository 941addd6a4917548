#pragma once
// The characters of a text run with the source position of each, as the
// parser gathers them and hands them to a text section; and the two sinks
// that take a document's selected text, one counting, one copying.
#include <string>
#include <string_view>
#include <vector>

namespace kf {

// Markers in section text: a form control, an image or panel, a forced line break.
inline constexpr wchar_t kFormControlMarker = 2;
inline constexpr wchar_t kImageMarker = 4;
inline constexpr wchar_t kLineBreakMarker = 8;

class TCharCollection {
public:
    void AddChar(wchar_t ch, int position);
    // Every character of S gets Position: a reference expanded to several
    // characters keeps the position of its "&".
    void AddString(std::wstring_view s, int position);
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
