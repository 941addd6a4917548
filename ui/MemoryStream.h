#pragma once
// A COM stream over a copy of bytes in global memory, for the readers that
// take pictures from streams (image lists, GDI+).
#include <windows.h>
#include <objidl.h>
#include <wrl/client.h>

#include <cstdint>
#include <span>

namespace kf {

// Null when the memory or the stream cannot be had; the stream frees the
// memory when it goes.
Microsoft::WRL::ComPtr<IStream> StreamOnCopy(std::span<const uint8_t> data);

}  // namespace kf
