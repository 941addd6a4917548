#pragma once
// The viewer's image cache: images loaded for one document stay for the
// next ones while an image object uses them and for CacheLimit document
// loads after their last use.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "html/ImageLoader.h"

namespace kf {

struct TBitmapItem {
    TBitmapItem(std::unique_ptr<TGraphic> picture, std::unique_ptr<TBitmap> mask, TTransparency mode)
        : TransparencyMode(mode), Picture(std::move(picture)), PictureMask(std::move(mask)) {}

    int IdleLoads = 0;  // document loads since the entry was last used
    int Users = 0;      // live image objects that use the entry
    TTransparency TransparencyMode;
    std::unique_ptr<TGraphic> Picture;
    std::unique_ptr<TBitmap> PictureMask;
};

class TStringBitmapList {
public:
    // Names are keys trimmed and without case.
    static std::wstring Key(std::wstring_view name);

    int CacheLimit() const { return cacheLimit_; }
    int Count() const { return static_cast<int>(items_.size()); }
    // Null when the name is not cached.
    TBitmapItem* GetObject(std::wstring_view name) const;
    // Adds the entry, used once. A name already cached keeps its entry
    // (image objects may still show its picture), which is used instead and
    // returned.
    TBitmapItem& AddImageItem(std::wstring_view name, std::unique_ptr<TBitmapItem> item);
    // A hit: the entry is used once more and no longer idle.
    TBitmapItem* UseImage(std::wstring_view name);
    void ReleaseImage(std::wstring_view name);
    // Before every document load: entries age by one load, and those idle
    // longer than CacheLimit with no users are dropped.
    void AgeAndPurge();
    void SetCacheLimit(int limit);
    void Clear() { items_.clear(); }

private:
    void DropUnused(int limit);

    std::map<std::wstring, std::unique_ptr<TBitmapItem>> items_;
    int cacheLimit_ = 4;
};

}  // namespace kf
