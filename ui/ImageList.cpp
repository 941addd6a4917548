#include "ui/ImageList.h"

#include <utility>

#include "ui/ComCtrls.h"
#include "ui/MemoryStream.h"
#include "ui/StreamValue.h"
#include "ui/UiError.h"

namespace kf {

namespace {

void ReadImageListBitmap(TObject& object, const TStreamValue& value) {
    if (value.Type != TValueType::Binary) throw EReadError(L"Invalid property value");
    static_cast<TImageList&>(object).ReadBitmap({reinterpret_cast<const uint8_t*>(value.Bytes.data()), value.Bytes.size()});
}

}  // namespace

const TClassInfo& TImageList::StaticClassInfo() {
    static const TPropInfo props[] = {
        Prop<&TImageList::Width, &TImageList::SetWidth>(L"Width", TypeInteger, 16),
        Prop<&TImageList::Height, &TImageList::SetHeight>(L"Height", TypeInteger, 16),
    };
    static const TDefinedProp defined[] = {{L"Bitmap", &ReadImageListBitmap}};
    static const TClassInfo info{L"TImageList", &TComponent::StaticClassInfo(), &Construct<TImageList>, props, defined};
    return info;
}

TImageList::~TImageList() {
    if (handle_ && !shared_) ImageList_Destroy(handle_);
}

void TImageList::SetWidth(int width) {
    width_ = width;
    Recreate();
}

void TImageList::SetHeight(int height) {
    height_ = height;
    Recreate();
}

void TImageList::Recreate() {
    if (handle_ && !shared_) ImageList_Destroy(handle_);
    handle_ = nullptr;
    shared_ = false;
}

HIMAGELIST TImageList::Handle() {
    if (!handle_) {
        InitCommonControlClasses(ICC_WIN95_CLASSES);
        handle_ = ImageList_Create(width_, height_, ILC_COLOR32 | ILC_MASK, 4, 4);
    }
    return handle_;
}

void TImageList::ShareImages(HIMAGELIST shared) {
    Recreate();
    handle_ = shared;
    shared_ = shared != nullptr;
    if (shared) ImageList_GetIconSize(shared, &width_, &height_);
}

int TImageList::Count() const { return handle_ ? ImageList_GetImageCount(handle_) : 0; }

int TImageList::AddIcon(HICON icon) { return ImageList_AddIcon(Handle(), icon); }
int TImageList::AddMasked(HBITMAP image, HBITMAP mask) { return ImageList_Add(Handle(), image, mask); }

void TImageList::ReadBitmap(std::span<const uint8_t> data) {
    InitCommonControlClasses(ICC_WIN95_CLASSES);
    auto stream = StreamOnCopy(data);
    if (!stream) throw EInvalidGraphic(L"Out of memory");
    HIMAGELIST read = ImageList_Read(stream.Get());
    if (!read) throw EInvalidGraphic(L"Image list data is not valid");
    Recreate();
    handle_ = read;
    ImageList_GetIconSize(handle_, &width_, &height_);
}

void TImageList::Draw(HDC dc, int x, int y, int index) const {
    if (handle_) ImageList_Draw(handle_, index, dc, x, y, ILD_TRANSPARENT);
}

}  // namespace kf
