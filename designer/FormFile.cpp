// Reading form files into the designed form and writing it back.
#include "designer/FormDesigner.h"

#include <algorithm>
#include <cstring>

#include "designer/ComponentContainer.h"
#include "engine/core/Text.h"
#include "engine/core/TextFile.h"
#include "engine/core/UniqueHandle.h"
#include "engine/platform/SystemError.h"
#include "ui/ComponentStream.h"
#include "ui/FormText.h"
#include "ui/UiError.h"
#include "ui/Writer.h"

namespace kf {

namespace {

constexpr size_t HeaderExamined = 255;
constexpr uint8_t EmptyResourceEntry[32] = {0, 0, 0, 0, 0x20, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0};
constexpr uint8_t RcDataByOrdinal[4] = {0xFF, 0xFF, 0x0A, 0x00};

[[noreturn]] void InvalidFormat() { throw EReadError(InvalidStreamFormat); }

uint32_t Dword(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

std::string ReadWholeFile(const std::wstring& fileName) {
    UniqueHandle file(CreateFileW(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.Get(), &size))
        throw EReadError(L"Cannot open file \"" + fileName + L"\". " + SystemErrorText(GetLastError()));
    if (size.QuadPart > INT32_MAX) InvalidFormat();
    std::string data(static_cast<size_t>(size.QuadPart), '\0');
    DWORD got = 0;
    if (!data.empty() && (!ReadFile(file.Get(), data.data(), static_cast<DWORD>(data.size()), &got, nullptr) ||
                          got != data.size()))
        throw EReadError(L"Error reading file \"" + fileName + L"\". " + SystemErrorText(GetLastError()));
    return data;
}

// The form file's text: UTF-8, with or without a byte-order mark.
std::wstring FileText(const std::string& data) {
    std::string_view text = data;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    return Utf8ToWide(text);
}

// The binary component stream of a form file, checked and normalised.
std::string NormalisedStream(const std::string& data, bool isText) {
    if (isText) return ObjectTextToBinary(FileText(data));
    auto bytes = std::span(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    uint64_t offset = ComponentStreamOffset(bytes.first(std::min(bytes.size(), HeaderExamined)));
    if (offset > bytes.size()) InvalidFormat();
    return ObjectTextToBinary(ObjectBinaryToText(bytes.subspan(static_cast<size_t>(offset))));
}

}  // namespace

uint64_t ComponentStreamOffset(std::span<const uint8_t> head) {
    if (head.size() > HeaderExamined) head = head.first(HeaderExamined);
    if (head.size() >= 33 && std::memcmp(head.data(), EmptyResourceEntry, 32) == 0) {
        if (head.size() < 44 || std::memcmp(head.data() + 40, RcDataByOrdinal, 4) != 0) InvalidFormat();
        return 32 + uint64_t{Dword(head.data() + 36)};
    }
    if (head.size() < 3 || head[0] != 0xFF || head[1] != 0x0A || head[2] != 0x00) InvalidFormat();
    const uint8_t* nameEnd = static_cast<const uint8_t*>(std::memchr(head.data() + 3, 0, head.size() - 3));
    if (!nameEnd) InvalidFormat();
    return static_cast<uint64_t>(nameEnd - head.data()) + 1 + 2 + 4;
}

void TCustomFormDesigner::ClearForm() {
    TCustomForm* form = DesignedForm();
    if (!form) return;
    bool wasActive = active_;
    SetActive(false);
    // Freeing one component may free others (a panel its child controls).
    for (;;) {
        TComponent* victim = nullptr;
        for (int i = form->ComponentCount() - 1; i >= 0 && !victim; --i)
            if (form->Components(i) != this) victim = form->Components(i);
        if (!victim) break;
        delete victim;
    }
    SetActive(wasActive);
}

void TCustomFormDesigner::LoadFormFromFile(const std::wstring& fileName, bool isText) {
    TCustomForm* form = DesignedForm();
    if (!form) return;
    HideNonVisualContainers();
    if (clearBeforeLoad_) ClearForm();
    std::string stream = NormalisedStream(ReadWholeFile(fileName), isText);
    formOwn_.clear();
    for (int i = 0; i < form->ComponentCount(); ++i) formOwn_.push_back(form->Components(i)->Name());
    form->SetName(L"");
    TFDReader reader(std::span(reinterpret_cast<const uint8_t*>(stream.data()), stream.size()), this);
    reader.ReadRootComponent(*form);
    fileRootClass_ = reader.RootClassName();
    ShowNonVisualContainers();
    if (form->HandleAllocated()) InvalidateRect(form->Handle(), nullptr, TRUE);
}

void TCustomFormDesigner::SaveFormToFile(const std::wstring& fileName, bool isText) const {
    TCustomForm* form = DesignedForm();
    if (!form) throw EFormDesigner(L"TFormDesigner has no form to save.");
    // Neither the designer nor its containers (with their captions) are part of the form.
    auto include = [this](const TComponent& c) {
        bool container = dynamic_cast<const TComponentContainer*>(&c) ||
                         dynamic_cast<const TComponentContainer*>(c.Owner());
        return &c != this && !container && std::none_of(formOwn_.begin(), formOwn_.end(),
                                          [&](const std::wstring& name) { return !name.empty() && SameText(name, c.Name()); });
    };
    TStreamObject tree = WriteComponentTree(*form, include);
    if (!fileRootClass_.empty()) tree.ClassName = fileRootClass_;
    if (isText) return SaveWholeFile(fileName, std::string(kUtf8Bom) + WideToUtf8(WriteTextForm(tree)));
    std::string stream = WriteBinaryStream(tree);
    std::string header = "\xFF\x0A";
    header.push_back('\0');
    header += WideToAnsi(UpperCase(tree.ClassName));
    header.push_back('\0');
    header += "\x30\x10";
    auto size = static_cast<uint32_t>(stream.size());
    header.append(reinterpret_cast<const char*>(&size), 4);
    SaveWholeFile(fileName, header + stream);
}

bool TFDReader::Error(const std::wstring& message) {
    bool handled = true;
    if (designer_ && designer_->OnReadError) designer_->OnReadError(this, message, handled);
    return handled;
}

void TFDReader::SetName(TComponent& component, const std::wstring& name) {
    if (component.Owner() && designer_ && designer_->DesignedForm()) RepairComponentName(component, name);
}

void RepairComponentName(TComponent& component, const std::wstring& requestedName) {
    if (requestedName.empty()) return;
    std::wstring candidate = requestedName;
    TComponent* owner = component.Owner();
    std::wstring stem(component.ClassName().substr(1));
    for (int counter = 1; owner && owner->FindComponent(candidate);)
        candidate = stem + IntToText(++counter);
    try {
        component.SetName(candidate);
    } catch (const EEngineError&) {
        try {
            component.SetName(L"");
        } catch (const EEngineError&) {
        }
    }
    for (int i = 0; i < component.ComponentCount(); ++i) RepairComponentName(*component.Components(i), requestedName);
}

}  // namespace kf
