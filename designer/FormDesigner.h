#pragma once
// The form designer component and the loader of form files: a designer
// reads a form file into its designed form. Form files are a resource
// header and a binary component stream (or, with IsText, the text form);
// the stream is converted to text and back before any component is made,
// so a damaged file fails before the form changes.
#include <span>
#include <string>
#include <vector>

#include "engine/EngineError.h"
#include "ui/Form.h"
#include "ui/Reader.h"

namespace kf {

class EFormDesigner : public EEngineError {
    using EEngineError::EEngineError;
};

inline constexpr TTypeInfo TypeReaderError = MethodType(L"TReaderError");
// Reader, Message, var Handled.
using TReaderError = TEvent<TypeReaderError, TReader*, const std::wstring&, bool&>;

class TCustomFormDesigner : public TComponent {
    KF_CLASS_INFO
public:
    explicit TCustomFormDesigner(TComponent* owner) : TComponent(owner) {}

    // The explicitly assigned form, else the owner when it is a form.
    TCustomForm* DesignedForm() const;
    void SetDesignedForm(TCustomForm* form);
    bool ClearBeforeLoad() const { return clearBeforeLoad_; }
    void SetClearBeforeLoad(bool clear) { clearBeforeLoad_ = clear; }
    bool ShowNonVisual() const { return showNonVisual_; }
    void SetShowNonVisual(bool show) { showNonVisual_ = show; }

    // Frees every component the designed form owns, except this designer.
    void ClearForm();
    // Reads FileName into the designed form (nothing without one). The
    // root's name, made unique among the global components, becomes the
    // form's; its children become components owned by the form. Raises on
    // a file that cannot be opened, a header that fits neither form and a
    // damaged stream ("Invalid stream format"), leaving the form as it was.
    void LoadFormFromFile(const std::wstring& fileName, bool isText);
    // Writes the designed form as a form file that LoadFormFromFile reads
    // again: a 16-bit resource header and the binary stream, or with IsText
    // the text form in UTF-8. Neither this designer nor the components the
    // form had before its file was read (the page form's own) are written.
    // The file is replaced atomically; raises EFormDesigner without a form.
    void SaveFormToFile(const std::wstring& fileName, bool isText) const;

    TReaderError OnReadError;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TCustomForm* designedForm_ = nullptr;
    // Names of the components the form owned when its file was read.
    std::vector<std::wstring> formOwn_;
    bool clearBeforeLoad_ = true;
    bool showNonVisual_ = true;
};

class TFormDesigner : public TCustomFormDesigner {
    KF_CLASS_INFO
public:
    using TCustomFormDesigner::TCustomFormDesigner;
};

// The reader of form files: lenient unless the designer's OnReadError says
// otherwise, and naming each component by RepairComponentName.
class TFDReader : public TReader {
public:
    TFDReader(std::span<const uint8_t> stream, TCustomFormDesigner* designer)
        : TReader(stream), designer_(designer) {}
    TCustomFormDesigner* Designer() const { return designer_; }

protected:
    bool Error(const std::wstring& message) override;
    void SetName(TComponent& component, const std::wstring& name) override;

private:
    TCustomFormDesigner* designer_;
};

// Names Component RequestedName, or, while its owner has a component of
// that name, its class name without the first letter and a number from 2
// up; a name that cannot be given leaves it unnamed. Then the same for the
// components it owns, with the same RequestedName. An empty RequestedName
// leaves everything as it is.
void RepairComponentName(TComponent& component, const std::wstring& requestedName);

// Where the component stream of a form file starts, judged from the file's
// first (at most 255) bytes: after a 32-bit resource file's first entry or
// after a 16-bit resource header; raises EReadError "Invalid stream format"
// when neither fits.
uint64_t ComponentStreamOffset(std::span<const uint8_t> head);

}  // namespace kf
