#pragma once
// The page runtime as the main block's dialog preload reaches it.
#include "engine/startup/StartupServices.h"

namespace kf {

class TDialogPreloader final : public IDialogPreloader {
public:
    void InitDialogRuntime(const std::wstring& dialogFolder) override;
    intptr_t RegisterDialogPage(const std::wstring& pageName, const std::wstring& formFile) override;
    void FreeDialogRuntime() override;
};

}  // namespace kf
