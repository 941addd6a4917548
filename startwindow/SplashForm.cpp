#include "startwindow/SplashForm.h"

#include "ui/FormText.h"
#include "ui/Reader.h"
#include "ui/StdClasses.h"

namespace kf {

namespace {

constexpr wchar_t SplashForm[] = LR"(object SetupSplash: TSetupSplash
  BorderStyle = bsNone
  ClientWidth = 105
  ClientHeight = 105
  object Image: TImage
    Left = 0
    Top = 0
    Width = 105
    Height = 105
    AutoSize = True
  end
end
)";

}  // namespace

const TClassInfo& TSetupSplash::StaticClassInfo() {
    static const TClassInfo info{L"TSetupSplash", &TForm::StaticClassInfo()};
    return info;
}

TSetupSplash::TSetupSplash(TComponent* owner) : TForm(owner) {
    RegisterStandardClasses();
    std::string stream = ObjectTextToBinary(SplashForm);
    TReader reader({reinterpret_cast<const uint8_t*>(stream.data()), stream.size()});
    reader.ReadRootComponent(*this);
    Image = static_cast<TImage*>(FindComponent(L"Image"));
}

void TSetupSplash::LoadPicture(const std::wstring& path) {
    Image->Picture().LoadFromFile(path);
    SetClientWidth(Image->Width());
    SetClientHeight(Image->Height());
}

}  // namespace kf
