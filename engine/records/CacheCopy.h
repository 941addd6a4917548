#pragma once
// The product cache's compression setting and the copy of a setup file or
// block archive into a cache folder ("COPYWEBLOCK").
#include <string_view>

namespace kf {

// Whether "VRYN_COMPRESS_INSTALLER_CACHE" reads true.
bool IsCacheCompressed();
// NTFS compression on Path as that setting asks (on or off).
void ApplyCacheCompression(std::wstring_view path);
// Copies Source over Dest unless Dest has no drive or already has Source's
// size; Dest's folder is created with the cache compression. Failures are
// not reported. Safe on worker threads.
void CacheCopyFile(std::wstring_view source, std::wstring_view dest);

}  // namespace kf
