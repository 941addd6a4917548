#include "ui/Icon.h"

#include <cstdlib>
#include <cstring>

#include "ui/Canvas.h"

namespace kf {

namespace {

#pragma pack(push, 1)
struct IconDir {
    uint16_t Reserved, Type, Count;
};
struct IconDirEntry {
    uint8_t Width, Height, Colors, Reserved;
    uint16_t Planes, BitCount;
    uint32_t BytesInRes, ImageOffset;
};
#pragma pack(pop)

constexpr int PreferredIconSize = 32;

[[noreturn]] void InvalidIcon() { throw EInvalidGraphic(L"Icon image is not valid"); }

// The entry nearest to the preferred size, the deeper one among equals.
IconDirEntry PickEntry(std::span<const uint8_t> data, int count) {
    IconDirEntry best{};
    int bestScore = -1;
    for (int i = 0; i < count; ++i) {
        IconDirEntry e;
        std::memcpy(&e, data.data() + sizeof(IconDir) + i * sizeof e, sizeof e);
        if (e.ImageOffset > data.size() || e.BytesInRes > data.size() - e.ImageOffset || e.BytesInRes == 0) InvalidIcon();
        int size = e.Width ? e.Width : 256;
        int score = 100000 - std::abs(size - PreferredIconSize) * 100 + e.BitCount;
        if (score > bestScore) {
            bestScore = score;
            best = e;
        }
    }
    return best;
}

}  // namespace

const TClassInfo& TIcon::StaticClassInfo() {
    static const TClassInfo info{L"TIcon", &TGraphic::StaticClassInfo()};
    return info;
}

TIcon::~TIcon() { Reset(); }

void TIcon::Reset() {
    if (icon_) DestroyIcon(icon_);
    icon_ = nullptr;
    width_ = height_ = 0;
    file_.clear();
}

void TIcon::Draw(TCanvas& canvas, const RECT& r) const {
    if (icon_) DrawIconEx(canvas.Handle(), r.left, r.top, icon_, r.right - r.left, r.bottom - r.top, 0, nullptr, DI_NORMAL);
}

void TIcon::LoadFromBytes(std::span<const uint8_t> data) {
    if (data.size() < sizeof(IconDir)) InvalidIcon();
    IconDir dir;
    std::memcpy(&dir, data.data(), sizeof dir);
    if (dir.Reserved != 0 || dir.Type != 1 || dir.Count == 0 ||
        data.size() < sizeof dir + dir.Count * sizeof(IconDirEntry))
        InvalidIcon();
    IconDirEntry entry = PickEntry(data, dir.Count);
    int width = entry.Width ? entry.Width : 256, height = entry.Height ? entry.Height : 256;
    HICON icon = CreateIconFromResourceEx(const_cast<uint8_t*>(data.data() + entry.ImageOffset), entry.BytesInRes,
                                          TRUE, 0x00030000, width, height, LR_DEFAULTCOLOR);
    if (!icon) InvalidIcon();
    Reset();
    icon_ = icon;
    width_ = width;
    height_ = height;
    file_.assign(reinterpret_cast<const char*>(data.data()), data.size());
    Changed();
}

void TIcon::Assign(const TPersistent& source) {
    auto* other = dynamic_cast<const TIcon*>(&source);
    if (!other) return TPersistent::Assign(source);
    if (other->file_.empty()) {
        Reset();
        return Changed();
    }
    LoadFromBytes({reinterpret_cast<const uint8_t*>(other->file_.data()), other->file_.size()});
}

}  // namespace kf
