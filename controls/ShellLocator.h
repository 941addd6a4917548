#pragma once
#include <windows.h>

#include <functional>
#include <span>
#include <string>

#include "controls/ShellItemIds.h"
#include "ui/Persistent.h"

namespace kf {

// A place in the shell namespace: an absolute ID list (null is the
// desktop) or an index of the special-folder table, resolved when first
// asked for. Form files store it as the binary property "Pidl": a mode byte;
// for mode 0 a 32-bit length and that many bytes of ID list (length 0 is the
// desktop), for any other mode one byte of special-folder index.
class TPTShellLocator : public TPersistent {
    KF_CLASS_INFO
public:
    enum class TMode : uint8_t { IdList, SpecialFolder };
    TMode Mode() const { return mode_; }
    int SpecialFolder() const { return specialFolder_; }
    // Still owned by the locator; null is the desktop.
    LPCITEMIDLIST GetIdList() const;
    // Copies List; OnChange runs when the place differs from the held one.
    void SetIdList(LPCITEMIDLIST list);
    void Clear() { SetIdList(nullptr); }
    // The file-system path with a trailing backslash; empty for a place
    // without one.
    std::wstring GetPath() const;
    // The shell parses Path; one it cannot parse selects the desktop.
    void SetPath(const std::wstring& path);
    bool IsSame(const TPTShellLocator& other) const;
    void Assign(const TPersistent& source) override;

    // The "Pidl" data; HasPidl is false for the desktop held as an ID list,
    // which is stored as no "Pidl" at all.
    bool HasPidl() const;
    std::string WritePidl() const;
    // Raises EReadError for data shorter than it says or no whole ID list.
    void ReadPidl(std::span<const uint8_t> data);

    // Raised after every change of the place.
    std::function<void()> OnChange;

private:
    void Changed() {
        if (OnChange) OnChange();
    }

    TMode mode_ = TMode::IdList;
    mutable TIdList idList_;  // a special folder's list once resolved
    uint8_t specialFolder_ = 0;
};

}  // namespace kf
