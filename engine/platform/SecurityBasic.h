#pragma once
// The base of the security and share objects: each object is valid or
// invalid and records the outcome of its last operation (success, error
// code, message) instead of raising, so that a caller reads what went wrong
// when it wants to. Also the text routines the library compares and folds
// names with, and the message texts of its error codes.
#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kf {

// The library's own error codes (the others are system codes).
constexpr DWORD kErrorInvalidObject = 0x10001;
constexpr DWORD kErrorInvalidIndex = 0x10002;
constexpr DWORD kErrorSectionTaken = 0x10003;
constexpr DWORD kErrorSectionNotOwned = 0x10004;
constexpr DWORD kErrorIndexOutOfRange = 0x10006;
constexpr DWORD kErrorAceKindChange = 0x50001;
constexpr DWORD kErrorAceWithoutAcl = 0x50002;
constexpr DWORD kErrorAclWithoutOwner = 0x50003;

// Closes a handle an object owns; given the handle's address, so that it
// may clear it. The method form also gets the data stored with it.
using THandleCloser = void (*)(HANDLE* handle);
using THandleCloserMethod = void (*)(void* data, HANDLE* handle);

class TIList;
struct TBasicItemInfo;

// How an item of a list stands since the list's user last looked.
enum TChangeType { lctUnchanged = 0, lctChanged = 1, lctNew = 2, lctDeleted = 3 };

// Objects live in shared pointers (the callers' references).
class TIBasic : public std::enable_shared_from_this<TIBasic> {
public:
    // Closes the handle it owns, also when the object became invalid.
    virtual ~TIBasic();
    TIBasic(const TIBasic&) = delete;
    TIBasic& operator=(const TIBasic&) = delete;

    bool GetValid() const { return valid_; }
    bool GetSucceeded() const { return succeeded_; }
    DWORD GetErrorCode() const { return errorCode_; }
    // The recorded message, else the text of the code (kept once looked up).
    std::wstring GetErrorText();
    // Each returns the new success flag.
    bool SetErrorCode(DWORD code);
    bool SetErrorText(std::wstring text);
    bool SetError(DWORD code, std::wstring text);

    // One free text for the object's user, kept as UTF-16 and in the ANSI
    // code page; setting either form sets both.
    const std::string& GetUserTextAnsi() const { return userTextAnsi_; }
    const std::wstring& GetUserText() const { return userText_; }
    void SetUserTextAnsi(std::string_view text);
    void SetUserText(std::wstring_view text);

    // A handle the object owns. Each setter first closes the handle held
    // (with its closer, else its closer method) and acts on a valid object
    // only (false otherwise). SetHandle keeps the closer; a closer replaces
    // a closer method and the other way round.
    HANDLE GetHandle() const { return handle_; }
    bool SetHandle(HANDLE handle);
    bool SetHandleWithCloser(HANDLE handle, THandleCloser closer);
    bool SetHandleWithCloserMethod(HANDLE handle, THandleCloserMethod method, void* data);

    // The object's membership of List (engine/platform/ItemList). For a list that
    // does not hold the object they record 2 and answer -1 for positions,
    // false or lctUnchanged otherwise.
    int GetIndexIn(const TIList& list);
    int GetOldIndexIn(const TIList& list);
    TChangeType GetChangeTypeIn(const TIList& list);
    bool GetSelectedIn(const TIList& list);
    bool GetFocusedIn(const TIList& list);
    bool GetMarkedIn(const TIList& list);
    // Keeps the list's selected count.
    void SetSelectedIn(TIList& list, bool selected);
    // True makes the object the list's focused item; false clears the
    // list's focused item when it is this object.
    void SetFocusedIn(TIList& list, bool focused);
    void SetMarkedIn(TIList& list, bool marked);

protected:
    explicit TIBasic(bool valid = true, DWORD code = 0, std::wstring text = {});
    // The first step of an operation: a valid object starts from success, an
    // invalid one records 0x10001 and the operation answers its neutral value.
    bool CheckValid();
    void MakeInvalid(DWORD code, std::wstring text = {});
    void MakeValid() { valid_ = true; }

private:
    friend class TICustomBasicList;
    void CloseHeldHandle();
    // The record of List, else null; InfoIn also records 2.
    TBasicItemInfo* FindInfo(const TIList& list) const;
    TBasicItemInfo* InfoIn(const TIList& list);

    bool valid_;
    bool succeeded_;
    DWORD errorCode_ = 0;
    std::wstring errorText_;
    std::string userTextAnsi_;
    std::wstring userText_;
    HANDLE handle_ = nullptr;
    THandleCloser closer_ = nullptr;
    THandleCloserMethod closerMethod_ = nullptr;
    void* closerData_ = nullptr;
    std::vector<std::shared_ptr<TBasicItemInfo>> listInfos_;
};

// The message of a code: the library's own texts, the network messages
// (2100-2999) and the Internet messages (12000-12186) where the system has
// them, else the system table; an unknown code gives "Unknown error $hex".
std::wstring ErrorCodeToText(DWORD code);

// a to z and the small umlauts ä, ö, ü become capitals; nothing else changes.
std::wstring UpperCaseText(std::wstring_view text);
// Equal length, and characters below 256 equal after folding with the
// Western code page's small letters; characters from 256 on compare exactly.
bool SameTextFolded(std::wstring_view a, std::wstring_view b);

// A re-entrant lock that knows its owner: only the owning thread may leave.
class TICriticalSection : public TIBasic {
public:
    TICriticalSection();
    ~TICriticalSection() override;
    void Enter();
    // False (0x10003) when another thread holds it.
    bool TryEnter();
    // False (0x10004) for a caller that is not the owner; the lock stays held.
    bool Leave();
    DWORD GetOwnerThread() const { return ownerThread_; }
    DWORD GetRecursionCount() const { return recursionCount_; }
    bool IsOwnedByCaller() const { return ownerThread_ == GetCurrentThreadId(); }

private:
    CRITICAL_SECTION section_;
    volatile DWORD ownerThread_ = 0;
    DWORD recursionCount_ = 0;
};

// Holds a section for its lifetime.
class TSectionLock {
public:
    explicit TSectionLock(TICriticalSection& section) : section_(section) { section_.Enter(); }
    ~TSectionLock() { section_.Leave(); }
    TSectionLock(const TSectionLock&) = delete;
    TSectionLock& operator=(const TSectionLock&) = delete;

private:
    TICriticalSection& section_;
};

}  // namespace kf
