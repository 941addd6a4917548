#pragma once
// A component with one published property of each kind and type that
// property access by name treats in its own way.
#include "ui/Component.h"
#include "ui/Font.h"
#include "ui/StringList.h"

namespace kf::probe {

enum TKindStyle { ksBold, ksWide, ksDim };

class TKindProbe : public TComponent {
    KF_CLASS_INFO
public:
    using TComponent::TComponent;

    int Count = 0;
    int64_t Big = 7;
    wchar_t Letter = L'a';
    int Shape = 0;
    bool Flag = false;
    uint32_t Styles = 0;
    double Ratio = 0;
    double When = 0;
    double Day = 0;
    double Clock = 0;
    int Color = 0;
    int Cursor = 0;
    int Key = 0;
    int Result = 0;
    TFont Font;
    TStringList Lines;
    TKindProbe* Partner = nullptr;
    TNotifyEvent OnPing;

    const std::wstring& Caption() const { return caption_; }
    void SetCaption(const std::wstring& caption) {
        caption_ = caption;
        ++captionWrites;
    }
    int captionWrites = 0;
    void Ping(TObject*) {}
    void Other(TObject*, uint16_t&, uint32_t) {}

private:
    TFont* FontObject() const { return const_cast<TFont*>(&Font); }
    TStringList* LinesObject() const { return const_cast<TStringList*>(&Lines); }
    std::wstring caption_;
};

}  // namespace kf::probe
