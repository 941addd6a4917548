#pragma once
// The images of a laid-out document, for tests that look at them.
#include <vector>

#include "html/DocumentTree.h"
#include "html/ImageObj.h"

namespace kf::test {

// Cell's images (pictures, not panels) in document order, the blocks' too.
inline void CollectImages(const TCellBasic& cell, std::vector<const TImageObj*>& found) {
    for (const TSectionPtr& section : cell.Sections()) {
        if (auto* text = dynamic_cast<TSection*>(section.get()))
            for (const auto& object : text->Images)
                if (auto* image = dynamic_cast<TImageObj*>(object.get())) found.push_back(image);
        if (auto* block = dynamic_cast<TBlock*>(section.get())) CollectImages(*block->BlockCell, found);
    }
}

inline std::vector<const TImageObj*> ImagesOf(const TCellBasic& cell) {
    std::vector<const TImageObj*> images;
    CollectImages(cell, images);
    return images;
}

}  // namespace kf::test
