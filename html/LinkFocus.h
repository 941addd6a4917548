#pragma once
// The keyboard's way to a document's links: each link has a window of one
// pixel, out of sight and a tab stop, as a child of the viewer. While the
// window has the focus the viewer frames its link, brought into view when
// the focus came; Enter on it follows the link, after the key's message is
// done; other keys go to the viewer. Links with a positive TABINDEX come
// first, by that index.
#include <memory>
#include <vector>

#include "html/DocumentBasics.h"
#include "ui/WinControl.h"

namespace kf {

class ThtTabControl;

// What a link's window asks of its viewer.
class ILinkFocusHost {
public:
    virtual ~ILinkFocusHost() = default;
    virtual void LinkFocused(const TUrlTarget& link) = 0;
    virtual void LinkLeft(const TUrlTarget& link) = 0;
    // Enter on the link.
    virtual void LinkActivated(const TUrlTarget& link) = 0;
};

class ThtTabControl : public TWinControl {
public:
    ThtTabControl(ILinkFocusHost& host, std::shared_ptr<TUrlTarget> link);
    const std::shared_ptr<TUrlTarget>& Link() const { return link_; }

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    ILinkFocusHost& host_;
    std::shared_ptr<TUrlTarget> link_;
};

// The windows of one document's links, in tab order.
class TLinkFocusList {
public:
    void Rebuild(TWinControl& viewer, ILinkFocusHost& host, std::vector<std::shared_ptr<TUrlTarget>> links);
    const std::vector<std::unique_ptr<ThtTabControl>>& Windows() const { return windows_; }
    // Null when the link has none.
    ThtTabControl* WindowOf(const TUrlTarget& link) const;

private:
    std::vector<std::unique_ptr<ThtTabControl>> windows_;
};

}  // namespace kf
