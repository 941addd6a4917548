#pragma once
// The open elements while a document is parsed, one frame each: what
// selects an element's style (tag, classes, id, pseudo-class, title, style
// attribute), the presentational values its tags gave, the code page its
// text is read in, and the style the style layer computes for it. The
// document's sections keep the frame they were made under.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "html/HTMLUn2.h"

namespace kf {

class TProperties;  // the style layer's computed properties of one element

struct TTagFrame {
    std::wstring Tag;  // lower case; "default" for the document root
    std::wstring Classes, Id, Pseudo, Title, StyleText;
    // Presentational values by property name ("text-align" -> "center"),
    // as the tags wrote them, for the style layer to convert; a value once
    // set stays.
    std::map<std::wstring, std::wstring> Values;
    int CodePage = 0;
    int Charset = 1;
    // Filled by the style layer from its cascade: display inline or none.
    bool Inline = false;
    bool DisplayNone = false;
    std::shared_ptr<TProperties> Style;

    void SetValueIfUnset(std::wstring_view name, std::wstring value);
    std::wstring Value(std::wstring_view name) const;
};

using TFramePtr = std::shared_ptr<TTagFrame>;

// The root frame (index 0) is never removed.
class TTagFrameStack {
public:
    TTagFrameStack();
    // Clears the stack down to a new root frame read in CodePage.
    void Reset(int codePage, int charset);
    // A frame for Tag inheriting the code page of the top one.
    TTagFrame& PushTag(std::wstring_view tag, const TAttributeList& attributes, std::wstring_view pseudo = {});
    // Removes the nearest frame named Tag; none: nothing.
    void PopTag(std::wstring_view tag);
    void PopTop();
    // Removes frames from the top until Depth remain.
    void CutBack(size_t depth);
    size_t Count() const { return frames_.size(); }
    TTagFrame& Top() { return *frames_.back(); }
    const TFramePtr& TopPtr() const { return frames_.back(); }

private:
    std::vector<TFramePtr> frames_;
};

}  // namespace kf
