#pragma once
// A text the engine writes for others to read (a trace line, an error the
// script reads), made of parts: the engine's own words, known when the
// engine was built (a literal), and the values of the run (a path, a name,
// a message that holds one), which is where a secret may stand. A secret
// is masked wherever it shows in a value, never in the engine's own words:
// those are the same whatever the secret, so a value that is one of them
// ("resume") leaves the words whole.
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kf {

class TTextPart {
public:
    // Only text known when the engine is built gets here: a pointer known
    // only while it runs does not compile.
    consteval TTextPart(const wchar_t* ownWords) : text_(ownWords), own_(true) {}
    TTextPart(std::wstring_view value) : text_(value) {}
    TTextPart(const std::wstring& value) : text_(value) {}

    std::wstring_view Text() const { return text_; }
    bool Own() const { return own_; }

private:
    std::wstring_view text_;
    bool own_ = false;
};

inline std::span<const TTextPart> PartsOf(std::initializer_list<TTextPart> parts) {
    return {parts.begin(), parts.size()};
}

// The parts joined, with Own[i] telling whether character i is of the
// engine's own words.
struct TJoinedText {
    std::wstring Text;
    std::vector<bool> Own;

    void Add(std::span<const TTextPart> parts);
    void Add(wchar_t c, bool own);
};

TJoinedText JoinedText(std::span<const TTextPart> parts);
inline TJoinedText JoinedText(std::initializer_list<TTextPart> parts) { return JoinedText(PartsOf(parts)); }

}  // namespace kf
