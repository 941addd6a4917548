#include "controls/ShellLocator.h"

#include <climits>

#include "engine/core/PathText.h"
#include "ui/Application.h"
#include "ui/ClassInfo.h"
#include "ui/DataCursor.h"
#include "ui/DefinedWriters.h"
#include "ui/StreamValue.h"

namespace kf {

namespace {

void ReadPidlProperty(TObject& object, const TStreamValue& value) {
    static_cast<TPTShellLocator&>(object).ReadPidl(BinaryData(value));
}

bool WritePidlProperty(const TObject& object, TStreamValue& value) {
    const auto& locator = static_cast<const TPTShellLocator&>(object);
    if (!locator.HasPidl()) return false;
    value = BinaryStreamValue(locator.WritePidl());
    return true;
}

[[maybe_unused]] const bool PidlWriterRegistered =
    (RegisterDefinedWriter({&TPTShellLocator::StaticClassInfo, L"Pidl", &WritePidlProperty}), true);

}  // namespace

const TClassInfo& TPTShellLocator::StaticClassInfo() {
    static const TDefinedProp defined[] = {{L"Pidl", &ReadPidlProperty}};
    static const TClassInfo info{L"TPTShellLocator", &TPersistent::StaticClassInfo(), nullptr, {}, defined};
    return info;
}

LPCITEMIDLIST TPTShellLocator::GetIdList() const {
    if (mode_ == TMode::SpecialFolder && !idList_)
        idList_ = GetSpecialFolderIdList(Application().Handle(), specialFolder_);
    return idList_.get();
}

void TPTShellLocator::SetIdList(LPCITEMIDLIST list) {
    bool changed = mode_ != TMode::IdList;
    if (!changed && idList_) {
        int difference = CompareIdLists(idList_.get(), list);
        changed = difference != 0 && difference != INT_MAX;  // a failed comparison is no change
    } else if (!changed) {
        changed = IdListSize(list) > 2;
    }
    mode_ = TMode::IdList;
    specialFolder_ = 0;
    idList_ = IdListSize(list) > 2 ? CopyIdList(list) : nullptr;
    if (changed) Changed();
}

std::wstring TPTShellLocator::GetPath() const { return IncludeTrailingBackslash(IdListToPath(GetIdList())); }

void TPTShellLocator::SetPath(const std::wstring& path) {
    TIdList list;
    PathToIdList(path, list);
    SetIdList(list.get());
}

bool TPTShellLocator::IsSame(const TPTShellLocator& other) const {
    if (mode_ != other.mode_) return false;
    if (&other == this) return true;
    if (mode_ == TMode::SpecialFolder) return specialFolder_ == other.specialFolder_;
    return CompareIdLists(idList_.get(), other.idList_.get()) == 0;
}

void TPTShellLocator::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TPTShellLocator*>(&source);
    if (!other) return TPersistent::Assign(source);
    if (IsSame(*other)) return;
    mode_ = other->mode_;
    specialFolder_ = other->specialFolder_;
    idList_ = mode_ == TMode::IdList && other->idList_ ? CopyIdList(other->idList_.get()) : nullptr;
    Changed();
}

bool TPTShellLocator::HasPidl() const { return GetIdList() || mode_ == TMode::SpecialFolder; }

std::string TPTShellLocator::WritePidl() const {
    std::string data(1, static_cast<char>(mode_));
    if (mode_ == TMode::SpecialFolder) return data + static_cast<char>(specialFolder_);
    auto bytes = IdListBytes(GetIdList());
    const auto size = static_cast<uint32_t>(bytes.size());
    data.append(reinterpret_cast<const char*>(&size), 4);
    return data.append(bytes.begin(), bytes.end());
}

void TPTShellLocator::ReadPidl(std::span<const uint8_t> data) {
    TDataCursor cursor(data);
    if (cursor.Byte() != 0) {
        specialFolder_ = cursor.Byte();
        mode_ = TMode::SpecialFolder;
        idList_.reset();
        return;
    }
    const auto size = static_cast<uint32_t>(cursor.Int32());
    if (size == 0) {
        // The desktop: a change of place for a locator that held another.
        mode_ = TMode::SpecialFolder;
        SetIdList(nullptr);
        return;
    }
    TIdList list = IdListFromBytes(cursor.Bytes(size));
    if (!list || IdListSize(list.get()) != size) DamagedData();
    mode_ = TMode::IdList;
    specialFolder_ = 0;
    idList_ = IdListSize(list.get()) > 2 ? std::move(list) : nullptr;
}

}  // namespace kf
