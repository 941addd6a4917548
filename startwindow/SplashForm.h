#pragma once
// The splash: a borderless form that shows the picture "setup.bmp" and
// takes its size.
#include "ui/Form.h"
#include "ui/Shapes.h"

namespace kf {

class TSetupSplash : public TForm {
    KF_CLASS_INFO
public:
    explicit TSetupSplash(TComponent* owner);
    TImage* Image = nullptr;
    // Loads the picture (raising for one that cannot be read) and sizes
    // the image and the form to it.
    void LoadPicture(const std::wstring& path);
};

}  // namespace kf
