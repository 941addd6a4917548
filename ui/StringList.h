#pragma once
// String lists: TStrings, the published form of every list of lines (memo
// lines, list box items), and TStringList, the one that keeps its lines in
// memory. Form files carry a list's lines as the defined property "Strings".
#include <string>
#include <vector>

#include "ui/ClassInfo.h"

namespace kf {

class TStrings : public TPersistent {
    KF_CLASS_INFO
public:
    virtual int Count() const = 0;
    virtual std::wstring Get(int index) const = 0;
    virtual void Put(int index, const std::wstring& text);
    virtual void Insert(int index, const std::wstring& text) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    // Raises EInvalidOperation unless Index names a line (or, ForInsert, the end).
    void CheckIndex(int index, bool forInsert) const;

    int Add(const std::wstring& text);
    int IndexOf(std::wstring_view text) const;  // without regard to case
    // The lines joined by CR LF (each one ended by it); setting splits at
    // CR LF, LF or CR.
    std::wstring Text() const;
    void SetText(std::wstring_view text);
    std::vector<std::wstring> Lines() const;
    virtual void SetLines(const std::vector<std::wstring>& lines);

    // Changes between BeginUpdate and EndUpdate are reported once, at the end.
    void BeginUpdate();
    void EndUpdate();
    void Assign(const TPersistent& source) override;

protected:
    bool Updating() const { return updateCount_ > 0; }
    virtual void SetUpdateState(bool updating) {}

private:
    int updateCount_ = 0;
};

class TStringList : public TStrings {
    KF_CLASS_INFO
public:
    int Count() const override { return static_cast<int>(items_.size()); }
    std::wstring Get(int index) const override;
    void Put(int index, const std::wstring& text) override;
    void Insert(int index, const std::wstring& text) override;
    void Delete(int index) override;
    void Clear() override;

    TNotifyEvent OnChange;

protected:
    void SetUpdateState(bool updating) override;

private:
    void Changed();

    std::vector<std::wstring> items_;
};

}  // namespace kf

namespace kf {
inline constexpr TTypeInfo TypeStrings = ClassTypeInfo(L"TStrings", &TStrings::StaticClassInfo);
}  // namespace kf
