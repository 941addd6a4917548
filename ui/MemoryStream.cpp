#include "ui/MemoryStream.h"

#include <cstring>

namespace kf {

Microsoft::WRL::ComPtr<IStream> StreamOnCopy(std::span<const uint8_t> data) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, data.size());
    if (!memory) return nullptr;
    if (!data.empty()) {
        std::memcpy(GlobalLock(memory), data.data(), data.size());
        GlobalUnlock(memory);
    }
    Microsoft::WRL::ComPtr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream))) {
        GlobalFree(memory);
        return nullptr;
    }
    return stream;
}

}  // namespace kf
