#pragma once
// Whether Windows Installer keeps any record of a product, read from its
// registry keys without loading its library: the start of msi.dll (and the
// dozen libraries it binds) costs the setup's start about as much as its
// first window, while the product-state question it would answer is, on a
// product's first install, always "unknown".
#include <string_view>

namespace kf {

// False only when Code is a registry-form product code ("{8-4-4-4-12}") of
// which none of Windows Installer's product lists holds a key: per-user,
// per-machine, managed for any user, or the installed-product data of any
// user. Then Windows Installer itself answers "unknown" (-1) for it; in
// every other case only it can say.
bool MsiMayKnowProduct(std::wstring_view code);

}  // namespace kf
