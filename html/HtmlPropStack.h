#pragma once
// The parser's stack of open elements' style values: an element's values
// are made when it opens, and when a misnested element closes below the
// top, the elements above it take their inherited values again in new
// entries, so that what was made under the old ones keeps its values.
#include <functional>
#include <vector>

#include "html/StyleProperties.h"

namespace kf {

class THtmlPropStack : public TPropStack {
public:
    // The root entry takes the style list's defaults.
    THtmlPropStack(const TStyleList& styles, bool quirksLayout);

    // The new entry; the stack and whoever keeps the returned pointer share it.
    TPropsPtr PushTag(const TElementIdentity& element, std::shared_ptr<const TProperties> styleProps);
    // The values Element takes as a child of the top entry, made only to be
    // looked at: the stack stays as it was.
    TPropsPtr ChildOfTop(const TElementIdentity& element);
    // Never removes the root.
    void PopTop();
    // Removes entries from the top until Depth remain (at least the root).
    void CutBack(int depth);
    // The innermost open element with Tag; nothing when none is open.
    void PopTag(std::wstring_view tag);
    // The top entry, complete now, gives way to an earlier one of the same
    // values when there is one: the rows and cells of a big table then hold
    // a few style records between them instead of one each. Only for
    // elements whose values nothing changes once they are taken.
    void ShareTop();

    // An element with a visible border closes: the document ends its inline box.
    std::function<void(const TProperties&)> OnBorderedElementClosed;

private:
    // Takes the entry out, ending its inline box.
    void Close(int index);
    void TakeClearOfBefore(const TElementIdentity& element, TProperties& props);

    const TStyleList& styles_;
    bool quirksLayout_;
    // Entries given for sharing, the latest last; a few, so that a search costs little.
    std::vector<TPropsPtr> shared_;
};

}  // namespace kf
