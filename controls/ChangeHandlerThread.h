#pragma once
// A watch thread that tells a shell browsing control when files or folders
// changed on disk and posts a message to the owner window when a watched
// folder's names change. It holds no watched folder open: an open handle on
// a folder keeps Windows from renaming or deleting that folder's ancestors.
// Instead each volume that holds watched folders is watched once, from its
// root with its whole subtree, and what the system reports is matched
// against the watched folders. The owner adds and removes watches from its
// own thread, one command at a time; all waiting and all calls on the
// volume handles happen on the watch thread.
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/UniqueHandle.h"

namespace kf {

class TChangeHandlerThread {
public:
    static constexpr int VolumeCount = 63;  // with the command event, the wait limit of 64
    static constexpr DWORD CommandWait = 2000;

    // Changes post Message (wParam: the watch) to Owner; none when Owner is null.
    TChangeHandlerThread(HWND owner, UINT message);
    TChangeHandlerThread(const TChangeHandlerThread&) = delete;
    TChangeHandlerThread& operator=(const TChangeHandlerThread&) = delete;
    ~TChangeHandlerThread();

    // The number of the new watch of the folder Path (0, 1, ... since the
    // last RemoveAllHandlers); none for an empty path, one that is no folder,
    // a volume the system will not watch or a watch thread that did not
    // answer. A watch with WatchSubtree also reports changes below Path.
    std::optional<int> AddHandler(const std::wstring& path, DWORD notifyFilter, bool watchSubtree);
    void RemoveAllHandlers();

    // The folder in whose list a reported name changed: Root joined with
    // the name's folder part (FileName is relative to Root).
    static std::wstring ChangedFolder(const std::wstring& root, std::wstring_view fileName);

private:
    enum class TAction : uint8_t { Add, RemoveAll, End };
    struct TFolderWatch {
        std::wstring Key;  // the folder in upper case, without a trailing backslash
        size_t Volume;
        DWORD Filter;
        bool Subtree;
    };
    // One volume's subtree watch; its reads land in Buffer.
    struct TVolumeWatch {
        std::wstring Root;
        UniqueHandle Directory, Event;
        OVERLAPPED Overlapped{};
        DWORD Filter = 0;
        std::vector<DWORD> Buffer = std::vector<DWORD>(16384);  // 64 KB, the limit across a network
    };

    bool Command(TAction action);
    void Execute();
    void CarryOut(TAction action);
    int AddPending();
    std::optional<size_t> VolumeFor(const std::wstring& root, DWORD filter);
    bool Arm(TVolumeWatch& volume);
    void Delivered(size_t volume);
    void Post(const std::vector<bool>& changed);
    void CloseVolumes();

    UniqueHandle actionEvent_, processedEvent_;
    HWND owner_;
    UINT message_;
    // Command fields: written by the owner before signalling, read by the
    // thread after it woke.
    TAction action_ = TAction::Add;
    std::wstring pendingRoot_;
    TFolderWatch pending_{};
    int newWatch_ = -1;
    bool unanswered_ = false;  // a command whose wait ran out may still run
    // The watch thread's own.
    std::vector<TFolderWatch> folders_;
    std::vector<std::unique_ptr<TVolumeWatch>> volumes_;
    std::thread thread_;
};

}  // namespace kf
