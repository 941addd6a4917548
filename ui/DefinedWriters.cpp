#include "ui/DefinedWriters.h"

#include <windows.h>

// ImageList_Write is declared only where IStream is.
#include <objidl.h>

#include <commctrl.h>

#include <iterator>
#include <vector>

#include "engine/core/Text.h"
#include "ui/ComponentStream.h"
#include "ui/Control.h"
#include "ui/DataCursor.h"
#include "ui/Graphic.h"
#include "ui/ImageList.h"
#include "ui/ListView.h"
#include "ui/StringList.h"
#include "ui/TreeView.h"
#include "ui/UiError.h"

namespace kf {

namespace {

bool WriteStrings(const TObject& object, TStreamValue& value) {
    const auto& strings = static_cast<const TStrings&>(object);
    if (strings.Count() == 0) return false;
    value.Type = TValueType::List;
    for (int i = 0; i < strings.Count(); ++i) value.List.push_back(StringStreamValue(strings.Get(i)));
    return true;
}

bool WriteGraphic(const TObject& object, TStreamValue& value) {
    const auto& graphic = static_cast<const TGraphic&>(object);
    if (graphic.Empty()) return false;
    value = BinaryStreamValue(graphic.WriteData());
    return true;
}

// The picture's graphic class name as a short string, then its data.
bool WritePicture(const TObject& object, TStreamValue& value) {
    const TGraphic* graphic = static_cast<const TPicture&>(object).Graphic();
    if (!graphic) return false;
    std::string name = WideToAnsi(graphic->ClassName());
    value = BinaryStreamValue(static_cast<char>(name.size()) + name + graphic->WriteData());
    return true;
}

// The sub-item images follow when any item has them.
bool WriteListItems(const TObject& object, TStreamValue& value) {
    const auto& items = static_cast<const TListItems&>(object);
    if (items.Count() == 0) return false;
    TDataWriter data;
    data.Int32(0);
    data.Int32(items.Count());
    bool images = false;
    for (int i = 0; i < items.Count(); ++i) {
        const TListItem& item = items.Item(i);
        for (int32_t field : {item.ImageIndex, item.StateIndex, -1, static_cast<int32_t>(item.SubItems.size()), 0})
            data.Int32(field);
        data.ShortText(item.Caption);
        for (const std::wstring& sub : item.SubItems) data.ShortText(sub);
        images = images || !item.SubItemImages.empty();
    }
    for (int i = 0; images && i < items.Count(); ++i) {
        const TListItem& item = items.Item(i);
        for (size_t s = 0; s < item.SubItems.size(); ++s)
            data.Int32(s < item.SubItemImages.size() ? item.SubItemImages[s] : -1);
    }
    data.PatchInt32(0, static_cast<int32_t>(data.Size()));
    value = BinaryStreamValue(std::move(data.Data()));
    return true;
}

void WriteNode(TDataWriter& data, const TTreeNode& node) {
    size_t start = data.Size();
    data.Int32(0);
    for (int32_t field : {node.ImageIndex, node.SelectedIndex, node.StateIndex, node.OverlayIndex, 0,
                          static_cast<int32_t>(node.Children.size())})
        data.Int32(field);
    data.ShortText(node.Text);
    data.PatchInt32(start, static_cast<int32_t>(data.Size() - start - 4));
    for (const auto& child : node.Children) WriteNode(data, *child);
}

bool WriteTreeNodes(const TObject& object, TStreamValue& value) {
    const auto& nodes = static_cast<const TTreeNodes&>(object);
    if (nodes.Count() == 0) return false;
    TDataWriter data;
    data.Int32(nodes.Count());
    for (const auto& root : nodes.Roots()) WriteNode(data, *root);
    value = BinaryStreamValue(std::move(data.Data()));
    return true;
}

// The image list's own stream (ImageList_Write), which its reader takes.
bool WriteImageList(const TObject& object, TStreamValue& value) {
    auto& list = const_cast<TImageList&>(static_cast<const TImageList&>(object));
    if (list.Count() == 0) return false;
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) throw EInvalidGraphic(L"Out of memory");
    std::string bytes;
    HGLOBAL memory = nullptr;
    STATSTG stat{};
    if (ImageList_Write(list.Handle(), stream) && SUCCEEDED(GetHGlobalFromStream(stream, &memory)) &&
        SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME))) {
        bytes.assign(static_cast<const char*>(GlobalLock(memory)), static_cast<size_t>(stat.cbSize.QuadPart));
        GlobalUnlock(memory);
    }
    stream->Release();
    if (bytes.empty()) throw EInvalidGraphic(L"The image list cannot be written");
    value = BinaryStreamValue(std::move(bytes));
    return true;
}

// The design position of a component that is no control (controls write
// their own Left and Top), when it has one.
template <int Shift>
bool WriteDesignCoordinate(const TObject& object, TStreamValue& value) {
    const auto& component = static_cast<const TComponent&>(object);
    if (dynamic_cast<const TControl*>(&component) || component.DesignInfo() == 0) return false;
    value = IntegerStreamValue(static_cast<int16_t>((static_cast<uint32_t>(component.DesignInfo()) >> Shift) & 0xFFFF));
    return true;
}

constexpr TDefinedWriter Writers[] = {
    {&TComponent::StaticClassInfo, L"Left", &WriteDesignCoordinate<0>},
    {&TComponent::StaticClassInfo, L"Top", &WriteDesignCoordinate<16>},
    {&TStrings::StaticClassInfo, L"Strings", &WriteStrings},
    {&TGraphic::StaticClassInfo, L"Data", &WriteGraphic},
    {&TPicture::StaticClassInfo, L"Data", &WritePicture},
    {&TListItems::StaticClassInfo, L"ItemData", &WriteListItems},
    {&TTreeNodes::StaticClassInfo, L"NodeData", &WriteTreeNodes},
    {&TImageList::StaticClassInfo, L"Bitmap", &WriteImageList},
};

std::vector<TDefinedWriter>& AllWriters() {
    static std::vector<TDefinedWriter> writers(std::begin(Writers), std::end(Writers));
    return writers;
}

}  // namespace

std::span<const TDefinedWriter> DefinedWriters() { return AllWriters(); }

void RegisterDefinedWriter(const TDefinedWriter& writer) { AllWriters().push_back(writer); }

}  // namespace kf
