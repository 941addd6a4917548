#pragma once
// Binary component streams for tests, written from their text form.
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "ui/FormText.h"
#include "ui/ListView.h"
#include "ui/Reader.h"

namespace kf::test {

inline std::span<const uint8_t> Bytes(const std::string& data) {
    return {reinterpret_cast<const uint8_t*>(data.data()), data.size()};
}

inline std::string Binary(std::wstring_view text) { return ObjectTextToBinary(text); }

// Answers every recoverable error as handled (as the designer does) and
// keeps the messages.
class LenientReader : public TReader {
public:
    using TReader::TReader;
    std::vector<std::wstring> Messages;

protected:
    bool Error(const std::wstring& message) override {
        Messages.push_back(message);
        return true;
    }
};

// List-view items in their stream form (ui/ListView.h): UTF-16 texts, or
// 8-bit ones (ASCII only) when not Wide; the sub-item images follow when
// any item has them.
inline std::string ListItemData(const std::vector<TListItem>& items, bool wide = true) {
    std::string data;
    auto int32 = [&](size_t v) {
        auto value = static_cast<int32_t>(v);
        data.append(reinterpret_cast<const char*>(&value), 4);
    };
    auto text = [&](const std::wstring& t) {
        data.push_back(static_cast<char>(t.size()));
        for (wchar_t c : t) {
            if (wide) data.append(reinterpret_cast<const char*>(&c), 2);
            else data.push_back(static_cast<char>(c));
        }
    };
    int32(0);
    int32(items.size());
    for (const TListItem& item : items) {
        for (int field : {item.ImageIndex, -1, -1}) int32(static_cast<size_t>(field));
        int32(item.SubItems.size());
        int32(0);
        text(item.Caption);
        for (const std::wstring& sub : item.SubItems) text(sub);
    }
    for (const TListItem& item : items)
        for (int image : item.SubItemImages) int32(static_cast<size_t>(image));
    auto size = static_cast<int32_t>(data.size());
    std::memcpy(data.data(), &size, 4);
    return data;
}

}  // namespace kf::test
