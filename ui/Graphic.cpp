#include "ui/Graphic.h"

#include <windows.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/Text.h"
#include "engine/core/TextFile.h"
#include "ui/StreamValue.h"
#include "ui/UiError.h"

namespace kf {

namespace {

struct TGraphicClass {
    std::wstring ClassName;
    std::wstring Extension;
    TGraphicFactory Create;
};

// GUI thread only.
std::vector<TGraphicClass>& GraphicClasses() {
    static std::vector<TGraphicClass> classes;
    return classes;
}

void ReadPictureData(TObject& picture, const TStreamValue& value) {
    if (value.Type != TValueType::Binary) throw EReadError(L"Invalid property value");
    const auto* bytes = reinterpret_cast<const uint8_t*>(value.Bytes.data());
    static_cast<TPicture&>(picture).ReadData({bytes, value.Bytes.size()});
}

void ReadGraphicData(TObject& graphic, const TStreamValue& value) {
    if (value.Type != TValueType::Binary) throw EReadError(L"Invalid property value");
    const auto* bytes = reinterpret_cast<const uint8_t*>(value.Bytes.data());
    static_cast<TGraphic&>(graphic).ReadData({bytes, value.Bytes.size()});
}

}  // namespace

namespace {

thread_local TPictureBudget* openBudget = nullptr;

}  // namespace

void CheckPictureSize(std::wstring_view format, uint64_t width, uint64_t height) {
    const uint64_t pixels = width * height;  // neither is past 32 bits
    const std::wstring size = std::to_wstring(width) + L" x " + std::to_wstring(height) + L" pixels";
    if (pixels > MaxPicturePixels)
        throw EInvalidGraphic(std::wstring(format) + L" image is too large: " + size + L", more than " +
                              std::to_wstring(MaxPicturePixels) + L" in all");
    TPictureBudget* budget = openBudget;
    if (!budget) return;
    if (pixels > budget->total_ - budget->used_)
        throw EInvalidGraphic(std::wstring(format) + L" image of " + size + L" is left out: with it the pictures " +
                              L"read together would have more than " + std::to_wstring(budget->total_) + L" pixels");
    budget->used_ += pixels;
}

TPictureBudget::TPictureBudget(uint64_t pixels) : open_(openBudget, this), total_(pixels) {}

const TClassInfo& TGraphic::StaticClassInfo() {
    static const TDefinedProp defined[] = {{L"Data", &ReadGraphicData}};
    static const TClassInfo info{L"TGraphic", &TPersistent::StaticClassInfo(), nullptr, {}, defined};
    return info;
}

std::string TGraphic::SizedData() const {
    std::string bytes = SaveToBytes();
    auto size = static_cast<uint32_t>(bytes.size());
    return std::string(reinterpret_cast<const char*>(&size), 4) + bytes;
}

void TGraphic::LoadFromFile(const std::wstring& path) {
    std::string bytes = ReadPictureFile(path);
    LoadFromBytes({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

void TGraphic::SaveToFile(const std::wstring& path) const {
    SaveWholeFile(path, SaveToBytes());
}

void RegisterGraphicClass(std::wstring_view className, std::wstring_view extension, TGraphicFactory create) {
    for (TGraphicClass& c : GraphicClasses())
        if (SameText(c.ClassName, className)) {
            c = {std::wstring(className), std::wstring(extension), create};
            return;
        }
    GraphicClasses().push_back({std::wstring(className), std::wstring(extension), create});
}

std::unique_ptr<TGraphic> CreateGraphicByClassName(std::wstring_view className) {
    for (const TGraphicClass& c : GraphicClasses())
        if (SameText(c.ClassName, className)) return c.Create();
    throw EInvalidGraphic(L"Unknown picture format " + std::wstring(className));
}

std::unique_ptr<TGraphic> CreateGraphicByExtension(std::wstring_view extension) {
    for (const TGraphicClass& c : GraphicClasses())
        for (size_t start = 0; start < c.Extension.size();) {
            size_t end = std::min(c.Extension.find(L';', start), c.Extension.size());
            if (SameText(std::wstring_view(c.Extension).substr(start, end - start), extension) && end > start)
                return c.Create();
            start = end + 1;
        }
    throw EInvalidGraphic(L"Unknown picture file extension (." + std::wstring(extension) + L")");
}

std::string ReadPictureFile(const std::wstring& path) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes, MaxPictureFileSize)) throw EEngineError(L"Cannot read file \"" + path + L"\"");
    return bytes;
}

const TClassInfo& TPicture::StaticClassInfo() {
    static const TDefinedProp defined[] = {{L"Data", &ReadPictureData}};
    static const TClassInfo info{L"TPicture", &TPersistent::StaticClassInfo(), nullptr, {}, defined};
    return info;
}

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic) {
    graphic_ = std::move(graphic);
    if (graphic_) graphic_->OnChange = TNotifyEvent::Bind<&TPicture::GraphicChanged>(this);
    OnChange(this);
}

void TPicture::LoadFromFile(const std::wstring& path) {
    size_t dot = path.find_last_of(L'.');
    std::wstring extension = dot == std::wstring::npos ? L"" : path.substr(dot + 1);
    std::unique_ptr<TGraphic> graphic = CreateGraphicByExtension(extension);
    graphic->LoadFromFile(path);
    SetGraphic(std::move(graphic));
}

void TPicture::ReadData(std::span<const uint8_t> data) {
    if (data.empty()) return SetGraphic(nullptr);
    size_t nameLength = data[0];
    if (nameLength + 1 > data.size()) throw EInvalidGraphic(L"Invalid picture data");
    std::wstring className(data.begin() + 1, data.begin() + 1 + static_cast<ptrdiff_t>(nameLength));
    std::unique_ptr<TGraphic> graphic = CreateGraphicByClassName(className);
    graphic->ReadData(data.subspan(nameLength + 1));
    SetGraphic(std::move(graphic));
}

namespace {

std::unique_ptr<TGraphic> CopyGraphic(const TGraphic& graphic) {
    std::string bytes = graphic.SaveToBytes();
    std::unique_ptr<TGraphic> copy = CreateGraphicByClassName(graphic.ClassName());
    copy->LoadFromBytes({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    return copy;
}

}  // namespace

// A picture takes a copy of another picture's graphic, or of a graphic.
void TPicture::Assign(const TPersistent& source) {
    if (auto* graphic = dynamic_cast<const TGraphic*>(&source)) return SetGraphic(CopyGraphic(*graphic));
    auto* other = dynamic_cast<const TPicture*>(&source);
    if (!other) return TPersistent::Assign(source);
    SetGraphic(other->graphic_ ? CopyGraphic(*other->graphic_) : nullptr);
}

}  // namespace kf
