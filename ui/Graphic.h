#pragma once
// Graphics: pictures that know their size, draw themselves stretched into
// a rectangle and read and write their file format. TPicture holds one of
// any registered graphic class; form files carry it as the defined
// property "Data": the graphic's class name (a length byte and the name)
// followed by that class's picture data.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/EngineError.h"
#include "engine/core/ThreadScope.h"
#include "ui/ClassInfo.h"

namespace kf {

class TCanvas;

// A picture that cannot be read: damaged data, an unknown format.
class EInvalidGraphic : public EEngineError {
    using EEngineError::EEngineError;
};

// The most pixels a picture read from a file or a page may have: 4096 x 4096,
// 64 MB once decoded. Larger ones are refused from their header, before
// anything is decoded or allocated for them.
inline constexpr uint64_t MaxPicturePixels = 16ull << 20;

// The most pixels the pictures of one page may have together: four of the
// largest, 256 MB once decoded.
inline constexpr uint64_t MaxPagePicturePixels = 4 * MaxPicturePixels;

// Raises EInvalidGraphic, naming Format and the size, for a picture of more
// than MaxPicturePixels or one that would take the open picture budget past
// its total; otherwise charges the budget with it.
void CheckPictureSize(std::wstring_view format, uint64_t width, uint64_t height);

// While one is open on a thread, the pictures read there (each checked from
// its header) count against its total, so that many pictures, each within
// the bound of one, cannot together take what no page needs. Budgets open
// inside one another: the innermost counts.
class TPictureBudget {
public:
    explicit TPictureBudget(uint64_t pixels);

    uint64_t Used() const { return used_; }

private:
    friend void CheckPictureSize(std::wstring_view, uint64_t, uint64_t);
    TThreadScope<TPictureBudget*> open_;
    uint64_t total_, used_ = 0;
};

class TGraphic : public TPersistent {
    KF_CLASS_INFO
public:
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    bool Empty() const { return Width() <= 0 || Height() <= 0; }
    virtual void Draw(TCanvas& canvas, const RECT& rect) const = 0;

    // The file format; LoadFromBytes raises EInvalidGraphic on bad data.
    virtual void LoadFromBytes(std::span<const uint8_t> data) = 0;
    virtual std::string SaveToBytes() const = 0;
    void LoadFromFile(const std::wstring& path);
    void SaveToFile(const std::wstring& path) const;
    // The picture data of a form file; the base takes the file format.
    virtual void ReadData(std::span<const uint8_t> data) { LoadFromBytes(data); }
    // The picture data ReadData takes; the base gives the file format.
    virtual std::string WriteData() const { return SaveToBytes(); }

    TNotifyEvent OnChange;

protected:
    void Changed() { OnChange(this); }
    // The file format behind its 32-bit size.
    std::string SizedData() const;
};

using TGraphicFactory = std::unique_ptr<TGraphic> (*)();

template <typename G>
std::unique_ptr<TGraphic> CreateGraphic() {
    return std::make_unique<G>();
}

// Graphic classes by the name picture data carries and by file extensions
// (without the dot, separated by ";"; empty: not chosen by extension). Registering a name
// again replaces its entry.
void RegisterGraphicClass(std::wstring_view className, std::wstring_view extensions, TGraphicFactory create);
std::unique_ptr<TGraphic> CreateGraphicByClassName(std::wstring_view className);
std::unique_ptr<TGraphic> CreateGraphicByExtension(std::wstring_view extension);

// No picture of a setup reaches this size: a file beyond it is refused.
inline constexpr uint64_t MaxPictureFileSize = 256u << 20;

// The file bytes, refused beyond MaxPictureFileSize.
std::string ReadPictureFile(const std::wstring& path);

class TPicture : public TPersistent {
    KF_CLASS_INFO
public:
    TGraphic* Graphic() const { return graphic_.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> graphic);
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }
    // The graphic class comes from the file's extension.
    void LoadFromFile(const std::wstring& path);
    // "Data" of a form file (see above).
    void ReadData(std::span<const uint8_t> data);
    void Assign(const TPersistent& source) override;

    TNotifyEvent OnChange;

private:
    void GraphicChanged(TObject*) { OnChange(this); }

    std::unique_ptr<TGraphic> graphic_;
};

inline constexpr TTypeInfo TypeGraphic = ClassTypeInfo(L"TGraphic", &TGraphic::StaticClassInfo);
inline constexpr TTypeInfo TypePicture = ClassTypeInfo(L"TPicture", &TPicture::StaticClassInfo);

}  // namespace kf
