#pragma once
// An HTML form: its attributes, its controls in document order, the reset
// of their values and the submission of them. A submission is handed to the
// document's hook (the viewer's event) as name=value texts and is never sent
// anywhere by the form itself.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "html/DocumentBasics.h"

namespace kf {

class ThtDocument;
class IHtmlDevice;
class TFormControlObj;
class TRadioButtonFormControlObj;

struct TFormSubmission {
    std::wstring Action, Target, EncType, Method;
    // "name=value" texts as the controls give them, not encoded.
    std::vector<std::wstring> Results;
};

// What the controls report to the document's owner; a hook not set is
// skipped. ControlEnter lets the owner bring a focused control into view.
struct TFormHooks {
    std::function<void(const TFormSubmission&)> SubmitForm;
    std::function<void(TFormControlObj&, const std::wstring&)> ObjectClick, ObjectFocus, ObjectBlur, ObjectChange;
    std::function<void(TFormControlObj&, std::wstring&)> FileBrowse;
    std::function<void(TFormControlObj&)> ControlEnter;
    // A key a check box or radio button does not take (the viewer scrolls).
    std::function<void(uint16_t)> ViewerKey;
};

class ThtmlForm {
public:
    // METHOD, ACTION, TARGET and ENCTYPE of Attributes (the last one of a
    // name wins); Method is "Get" without one.
    ThtmlForm(ThtDocument& document, const TAttributeList& attributes);
    ThtmlForm(const ThtmlForm&) = delete;
    ThtmlForm& operator=(const ThtmlForm&) = delete;
    ~ThtmlForm();

    // The form owns Control from now on.
    TFormControlObj& InsertControl(std::unique_ptr<TFormControlObj> control);
    void ResetControls();
    // The values of the enabled controls, ExtraField last when not empty,
    // to the document's SubmitForm hook; nothing without the hook.
    void SubmitTheForm(const std::wstring& extraField);
    // The values of all controls, disabled ones too, without an extra field.
    std::vector<std::wstring> FormData();
    // Clears the other radio buttons of Radio's group (same Name, any case).
    void UncheckOtherRadios(TRadioButtonFormControlObj& radio);
    // Arrow keys move the focus within a radio group (no wrap-around); other
    // keys go to the viewer. True when the key was taken.
    bool ControlKeyDown(TFormControlObj& sender, uint16_t key);

    ThtDocument& Document;
    std::wstring Method = L"Get", Action, Target, EncType;
    std::vector<std::unique_ptr<TFormControlObj>> Controls;
    // While the parser adds controls: the radio button of each group (by
    // upper-cased name) that is its tab stop, so that a page of many radio
    // buttons does not compare each with all before it.
    std::map<std::wstring, TRadioButtonFormControlObj*> RadioTabStops;

private:
    std::vector<std::wstring> Items(bool withDisabled);
};

// A form of Document made current for the controls that follow.
ThtmlForm& AddForm(ThtDocument& document, const TAttributeList& attributes);

// Before a layout: every control sized on Device, and the controls with a
// TABINDEX given tab orders 0, 1, 2 ... by it (once; the list empties).
void PrepareFormLayout(ThtDocument& document, IHtmlDevice& device);
// Around a paint of the whole window: the controls the paint does not
// place go out of sight (still reachable by the keyboard), but for those
// placed by their offsets, which stand where their layout put them in the
// view scrolled to (ScrollLeft, ScrollTop).
void ClearPlacedControls(ThtDocument& document);
void ParkUnplacedControls(ThtDocument& document, int scrollLeft, int scrollTop);

}  // namespace kf
