#include "engine/records/InstanceFile.h"

#include "engine/core/EngineValues.h"
#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "engine/core/TextFile.h"
#include "engine/platform/LongPath.h"

#include <vector>

namespace kf {

std::optional<TInstanceFile> ReadInstanceFile(const std::wstring& folder) {
    const std::wstring path = IncludeTrailingBackslash(folder) + L"instance.dat";
    std::vector<std::wstring> lines;
    if (!IsExistingFile(path) || !ReadUtf8Lines(path, lines)) return std::nullopt;
    lines.resize(3);
    return TInstanceFile{lines[0], lines[1], lines[2]};
}

std::wstring OtherProductIn(const std::wstring& folder) {
    const std::optional<TInstanceFile> instance = ReadInstanceFile(folder);
    if (!instance || instance->ProductCode.empty() || SameText(instance->ProductCode, Engine().Script.ProductCode))
        return {};
    return L"\"" + instance->Title + L"\" " + instance->ProductCode;
}

}  // namespace kf
