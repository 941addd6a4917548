#pragma once
// A document's style rules: each rule key (the selector in the form the
// style sheet parser builds) with the values declared for it, kept sorted so
// that keys sharing a prefix sit together; and the built-in style sheet.
#include <map>
#include <memory>
#include <set>
#include <string>

#include "html/StyleProperties.h"

namespace kf {

// The viewer settings the built-in sheet is made from.
struct TStyleDefaults {
    std::wstring FontName, PreFontName;
    double FontSize = 12;  // points
    TColor FontColor = clBlack, LinkColor = clBlue, VisitedColor = clPurple, HoverColor = clBlue;
    bool UnderlineLinks = true;
    int CharSet = DEFAULT_CHARSET;
    int MarginHeight = 5, MarginWidth = 10;
};

class TStyleList {
public:
    using TRules = std::map<std::wstring, std::unique_ptr<TProperties>, std::less<>>;

    explicit TStyleList(bool quirksLayout = false) : QuirksLayout(quirksLayout) {}
    virtual ~TStyleList() = default;

    // The style sheet parser's sink: the value of one declaration for Key.
    // A later declaration of a rule replaces an earlier one unless only the
    // earlier is important.
    void AddOrModify(const std::wstring& key, std::wstring_view propName, const std::wstring& value,
                     bool important = false);
    // A rule with Source's values under Key.
    TProperties& AddCopy(const std::wstring& key, const TProperties& source);
    void SetPseudoColor(std::wstring_view pseudo, TColor color);
    // Quirks mode: tables take the body's text colour and font.
    void PropagateBodyColor(const TProperties& bodyRule);
    // The sequence number that keeps keys of descendant selectors apart.
    std::wstring NextSequenceNo() { return std::to_wstring(seqNo_++); }
    // Empties the list and makes the built-in sheet.
    void LoadDefaults(const TStyleDefaults& settings);
    void Clear();

    const TProperties* Find(std::wstring_view key) const;
    const TRules& Rules() const { return rules_; }
    // The class lists of two or more classes that keys name for their
    // subject, each sorted and joined with "." ("a.c" for "p.c.a"), filed
    // under one class of each: an element finds the ones it may have by
    // its own classes, not by trying them all.
    const std::set<std::wstring>& ClassCompounds(const std::wstring& filedUnder) const;
    int Count() const { return static_cast<int>(rules_.size()); }

    bool QuirksLayout;
    TProperties* DefaultProps = nullptr;
    // A rule for the content generated before elements sets clear.
    bool BeforeClearFound = false;

protected:
    // A rule with a ":hover" key was added: the document tracks the mouse.
    virtual void SetHoverRulesFound(bool) {}

private:
    TProperties& Rule(const std::wstring& key);
    TProperties& NewRule(const std::wstring& key);
    void AddDefaultRules(const TStyleDefaults& settings);
    void IndexCompound(const std::wstring& compound);

    TRules rules_;
    std::map<std::wstring, std::set<std::wstring>, std::less<>> classCompounds_;
    std::set<std::wstring> indexedCompounds_;
    std::map<std::wstring, int> classUses_;  // how many compounds have each class
    int seqNo_ = 10;
    uint32_t declarations_ = 0;  // the order of the declarations read
};

}  // namespace kf
