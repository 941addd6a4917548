#include "dialogs/PageRuntime.h"

#include "dialogs/PageRegistry.h"

namespace kf {

void TDialogPreloader::InitDialogRuntime(const std::wstring& dialogFolder) { kf::InitDialogRuntime(dialogFolder); }

intptr_t TDialogPreloader::RegisterDialogPage(const std::wstring& pageName, const std::wstring& formFile) {
    return kf::PreloadDialogPage(pageName, formFile) ? 0 : -1;
}

void TDialogPreloader::FreeDialogRuntime() { kf::FreeDialogRuntime(); }

}  // namespace kf
