#include "controls/ChangeHandlerThread.h"

#include <system_error>

#include "engine/core/PathText.h"
#include "engine/core/Text.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Platform.h"

namespace kf {

namespace {

// Wine's subtree watch follows a folder only once it and its ancestors
// were opened after the watch began: under Wine each is opened briefly.
void OpenFolderAndAncestors(const std::wstring& folder, size_t rootLength) {
    for (size_t end = folder.find(L'\\', rootLength);; end = folder.find(L'\\', end + 1)) {
        const std::wstring step = end == std::wstring::npos ? folder : folder.substr(0, end);
        CloseHandle(CreateFileW(step.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (end == std::wstring::npos) return;
    }
}

}  // namespace

TChangeHandlerThread::TChangeHandlerThread(HWND owner, UINT message)
    : actionEvent_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      processedEvent_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      owner_(owner),
      message_(message) {
    if (!actionEvent_ || !processedEvent_) throw std::system_error(static_cast<int>(GetLastError()), std::system_category());
    thread_ = std::thread([this] { Execute(); });
}

TChangeHandlerThread::~TChangeHandlerThread() {
    action_ = TAction::End;
    SetEvent(actionEvent_.Get());
    thread_.join();
    CloseVolumes();  // the thread has ended: its volumes are ours to close
}

std::wstring TChangeHandlerThread::ChangedFolder(const std::wstring& root, std::wstring_view fileName) {
    std::wstring folder = ExcludeTrailingBackslash(root);
    const size_t slash = fileName.rfind(L'\\');
    if (slash != std::wstring_view::npos) folder.append(L"\\").append(fileName.substr(0, slash));
    return folder;
}

std::optional<int> TChangeHandlerThread::AddHandler(const std::wstring& path, DWORD notifyFilter, bool watchSubtree) {
    if (path.empty()) return std::nullopt;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::nullopt;
    // A path the system cannot make full has no volume root either: a
    // failed expansion (which gives the path unchanged) ends here too.
    const std::wstring full = ExpandFileName(path), root = VolumeRoot(full);
    if (root.empty()) return std::nullopt;
    if (unanswered_ && WaitForSingleObject(processedEvent_.Get(), CommandWait) != WAIT_OBJECT_0) return std::nullopt;
    unanswered_ = false;
    pendingRoot_ = root;
    pending_ = {UpperCase(ExcludeTrailingBackslash(full)), 0, notifyFilter, watchSubtree};
    if (!Command(TAction::Add) || newWatch_ < 0) return std::nullopt;
    if (RunningUnderWine()) OpenFolderAndAncestors(full, root.size());
    return newWatch_;
}

void TChangeHandlerThread::RemoveAllHandlers() {
    if (unanswered_ && WaitForSingleObject(processedEvent_.Get(), CommandWait) != WAIT_OBJECT_0) return;
    Command(TAction::RemoveAll);
}

bool TChangeHandlerThread::Command(TAction action) {
    action_ = action;
    ResetEvent(processedEvent_.Get());
    SetEvent(actionEvent_.Get());
    unanswered_ = WaitForSingleObject(processedEvent_.Get(), CommandWait) != WAIT_OBJECT_0;
    return !unanswered_;
}

void TChangeHandlerThread::Execute() {
    std::vector<HANDLE> waits;
    std::vector<size_t> volumeOf;
    for (;;) {
        waits.assign(1, actionEvent_.Get());
        volumeOf.assign(1, 0);
        for (size_t i = 0; i < volumes_.size(); ++i)
            if (volumes_[i]->Directory) {
                waits.push_back(volumes_[i]->Event.Get());
                volumeOf.push_back(i);
            }
        const DWORD result = WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, INFINITE);
        if (result == WAIT_OBJECT_0) {
            if (action_ == TAction::End) return;
            CarryOut(action_);
            SetEvent(processedEvent_.Get());
        } else if (result > WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + waits.size()) {
            Delivered(volumeOf[result - WAIT_OBJECT_0]);
        }
    }
}

void TChangeHandlerThread::CarryOut(TAction action) {
    if (action == TAction::RemoveAll) {
        CloseVolumes();
        folders_.clear();
        return;
    }
    newWatch_ = AddPending();
}

int TChangeHandlerThread::AddPending() {
    const std::optional<size_t> volume = VolumeFor(pendingRoot_, pending_.Filter);
    if (!volume) return -1;
    pending_.Volume = *volume;
    folders_.push_back(pending_);
    return static_cast<int>(folders_.size() - 1);
}

// The volume's watch, opened on first need. A watch that must report more
// kinds of change than it does is started again with them.
std::optional<size_t> TChangeHandlerThread::VolumeFor(const std::wstring& root, DWORD filter) {
    for (size_t i = 0; i < volumes_.size(); ++i) {
        TVolumeWatch& volume = *volumes_[i];
        if (!SameText(volume.Root, root) || !volume.Directory) continue;
        if ((volume.Filter | filter) == volume.Filter) return i;
        CancelIoEx(volume.Directory.Get(), &volume.Overlapped);
        DWORD bytes = 0;
        const bool read = GetOverlappedResult(volume.Directory.Get(), &volume.Overlapped, &bytes, TRUE);
        volume.Filter |= filter;
        if (!Arm(volume)) {
            volume.Directory.Reset();
            return std::nullopt;
        }
        if (read) {  // what the cancelled read held is not lost
            std::vector<bool> changed(folders_.size(), false);
            for (size_t f = 0; f < folders_.size(); ++f) changed[f] = folders_[f].Volume == i;
            Post(changed);
        }
        return i;
    }
    if (volumes_.size() >= VolumeCount) return std::nullopt;
    auto volume = std::make_unique<TVolumeWatch>();
    volume->Root = root;
    volume->Filter = filter;
    volume->Directory.Reset(CreateFileW(root.c_str(), FILE_LIST_DIRECTORY,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
    volume->Event.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!volume->Directory || !volume->Event || !Arm(*volume)) return std::nullopt;
    volumes_.push_back(std::move(volume));
    return volumes_.size() - 1;
}

bool TChangeHandlerThread::Arm(TVolumeWatch& volume) {
    ResetEvent(volume.Event.Get());
    volume.Overlapped = {};
    volume.Overlapped.hEvent = volume.Event.Get();
    return ReadDirectoryChangesW(volume.Directory.Get(), volume.Buffer.data(),
                                 static_cast<DWORD>(volume.Buffer.size() * sizeof(DWORD)), TRUE, volume.Filter, nullptr,
                                 &volume.Overlapped, nullptr);
}

// Each watch whose folder's names changed posts once per read. A read the
// system could not fit into the buffer names nothing: every watch of the
// volume posts. A volume that cannot be read again (it went away) falls
// silent rather than post for ever.
void TChangeHandlerThread::Delivered(size_t index) {
    TVolumeWatch& volume = *volumes_[index];
    DWORD bytes = 0;
    const bool read = GetOverlappedResult(volume.Directory.Get(), &volume.Overlapped, &bytes, FALSE);
    if (!read && GetLastError() != ERROR_NOTIFY_ENUM_DIR) {
        volume.Directory.Reset();
        return;
    }
    std::vector<bool> changed(folders_.size(), false);
    for (size_t i = 0; i < folders_.size(); ++i) changed[i] = folders_[i].Volume == index && (!read || bytes == 0);
    const auto* at = reinterpret_cast<const BYTE*>(volume.Buffer.data());
    for (DWORD offset = 0; read && bytes > 0 && offset + sizeof(FILE_NOTIFY_INFORMATION) <= bytes;) {
        const auto* record = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(at + offset);
        const std::wstring folder = UpperCase(
            ChangedFolder(volume.Root, std::wstring_view(record->FileName, record->FileNameLength / sizeof(wchar_t))));
        for (size_t i = 0; i < folders_.size(); ++i) {
            const TFolderWatch& watch = folders_[i];
            if (watch.Volume != index) continue;
            changed[i] = changed[i] || folder == watch.Key ||
                         (watch.Subtree && folder.size() > watch.Key.size() && folder.starts_with(watch.Key) &&
                          folder[watch.Key.size()] == L'\\');
        }
        if (!record->NextEntryOffset) break;
        offset += record->NextEntryOffset;
    }
    if (!Arm(volume)) volume.Directory.Reset();
    Post(changed);
}

void TChangeHandlerThread::Post(const std::vector<bool>& changed) {
    if (!owner_) return;
    for (size_t i = 0; i < changed.size(); ++i)
        if (changed[i]) PostMessageW(owner_, message_, i, 0);
}

// A read still under way is cancelled and ended before its buffer goes.
void TChangeHandlerThread::CloseVolumes() {
    for (auto& volume : volumes_)
        if (volume->Directory) {
            CancelIoEx(volume->Directory.Get(), &volume->Overlapped);
            DWORD bytes = 0;
            GetOverlappedResult(volume->Directory.Get(), &volume->Overlapped, &bytes, TRUE);
        }
    volumes_.clear();
}

}  // namespace kf
