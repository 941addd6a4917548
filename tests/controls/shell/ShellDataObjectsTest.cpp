#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <cstring>

#include "controls/ShellDataObjects.h"

using namespace kf;

namespace {

std::vector<uint8_t> BlockBytes(HGLOBAL block) {
    const auto* data = static_cast<const uint8_t*>(GlobalLock(block));
    std::vector<uint8_t> bytes(data, data + GlobalSize(block));
    GlobalUnlock(block);
    return bytes;
}

uint32_t U32(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t value;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

}  // namespace

TEST(ShellDataTransfer, DropFileAndIdListBlocks) {
    TGlobalBlock hdrop = BuildHDrop({L"abc.txt"});
    std::vector<uint8_t> drop = BlockBytes(hdrop.Get());
    ASSERT_EQ(drop.size(), 22u + 8 * 2);
    EXPECT_EQ(U32(drop, 0), 20u);
    EXPECT_EQ(U32(drop, 16), 1u);
    EXPECT_EQ(std::wstring(reinterpret_cast<const wchar_t*>(drop.data() + 20), 7), L"abc.txt");
    EXPECT_EQ(drop[34] | drop[35] | drop[36] | drop[37], 0);
    wchar_t name[MAX_PATH];
    ASSERT_EQ(DragQueryFileW(static_cast<HDROP>(hdrop.Get()), 0, name, MAX_PATH), 7u);
    EXPECT_STREQ(name, L"abc.txt");

    const uint8_t item[] = {4, 0, 7, 7, 0, 0};
    TGlobalBlock cida = BuildShellIdList(nullptr, {reinterpret_cast<LPCITEMIDLIST>(item)});
    std::vector<uint8_t> ids = BlockBytes(cida.Get());
    EXPECT_EQ(ids, (std::vector<uint8_t>{1, 0, 0, 0, 12, 0, 0, 0, 14, 0, 0, 0, 0, 0, 4, 0, 7, 7, 0, 0}));
}

TEST(ShellDataTransfer, DataObjectOffersTheShellFormatsInOrder) {
    const uint8_t parent[] = {3, 0, 1, 0, 0}, item[] = {3, 0, 2, 0, 0};
    auto* object = new TShellItemsDataObject(reinterpret_cast<LPCITEMIDLIST>(parent),
                                             {reinterpret_cast<LPCITEMIDLIST>(item)}, {L"C:\\x"});
    ComPtr<IDataObject> data;
    data.Attach(object);
    ASSERT_TRUE(object->Valid());

    const struct {
        const char* name;
        CLIPFORMAT format;
        DWORD aspect, tymed;
        HRESULT result;
    } queries[] = {
        {"drop files", CF_HDROP, DVASPECT_CONTENT, TYMED_HGLOBAL, S_OK},
        {"id list", ShellIdListFormat(), DVASPECT_CONTENT, TYMED_HGLOBAL | TYMED_ISTREAM, S_OK},
        {"stream only", CF_HDROP, DVASPECT_CONTENT, TYMED_ISTREAM, DV_E_TYMED},
        {"icon aspect", CF_HDROP, DVASPECT_ICON, TYMED_HGLOBAL, DV_E_FORMATETC},
        {"not offered", CF_UNICODETEXT, DVASPECT_CONTENT, TYMED_HGLOBAL, DV_E_FORMATETC},
    };
    for (const auto& q : queries) {
        SCOPED_TRACE(q.name);
        FORMATETC format{q.format, nullptr, q.aspect, -1, q.tymed};
        EXPECT_EQ(data->QueryGetData(&format), q.result);
        STGMEDIUM medium{};
        HRESULT got = data->GetData(&format, &medium);
        EXPECT_EQ(got, q.result);
        if (SUCCEEDED(got)) {
            EXPECT_EQ(medium.tymed, static_cast<DWORD>(TYMED_HGLOBAL));
            EXPECT_EQ(medium.pUnkForRelease, nullptr);
            EXPECT_GT(GlobalSize(medium.hGlobal), 0u);
            ReleaseStgMedium(&medium);
        }
    }

    ComPtr<IEnumFORMATETC> formats;
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, &formats), E_NOTIMPL);
    EXPECT_EQ(formats, nullptr);
    ASSERT_HRESULT_SUCCEEDED(data->EnumFormatEtc(DATADIR_GET, &formats));
    data.Reset();  // the enumerator keeps the object alive
    FORMATETC got[10]{};
    ULONG fetched = 0;
    EXPECT_EQ(formats->Next(10, got, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(got[0].cfFormat, ShellIdListFormat());
    EXPECT_EQ(got[1].cfFormat, CF_HDROP);
    EXPECT_EQ(formats->Reset(), S_OK);
    EXPECT_EQ(formats->Skip(3), S_FALSE);
    EXPECT_EQ(formats->Next(1, got, nullptr), S_FALSE);
}

TEST(ShellDataTransfer, DropSourceFollowsTheDragButton) {
    TDropSource_shlvtv source(MK_RBUTTON);
    const struct {
        BOOL escape;
        DWORD keys;
        HRESULT result;
    } cases[] = {
        {FALSE, MK_RBUTTON, S_OK},
        {FALSE, MK_RBUTTON | MK_CONTROL, S_OK},
        {FALSE, 0, DRAGDROP_S_DROP},
        {TRUE, MK_RBUTTON, DRAGDROP_S_CANCEL},
        {FALSE, MK_RBUTTON | MK_LBUTTON, DRAGDROP_S_CANCEL},
        {FALSE, MK_MBUTTON, DRAGDROP_S_CANCEL},
    };
    for (const auto& c : cases) EXPECT_EQ(source.QueryContinueDrag(c.escape, c.keys), c.result) << c.keys;
    EXPECT_EQ(source.GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
}
