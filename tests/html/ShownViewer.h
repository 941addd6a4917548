#pragma once
// A viewer in a shown form, loading an HTML text written to a page file of
// its own folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "html/HtmlViewer.h"
#include "tests/MessagePumping.h"
#include "tests/engine/TestFiles.h"
#include "ui/Bitmap.h"
#include "ui/Form.h"

namespace kf::test {

class ShownViewer : public testing::Test {
protected:
    // The viewer, Width x Height, at the top left of a form large enough to
    // show all of it, painted.
    void ShowViewer(const std::string& html, int width, int height) { ShowFile(L"page.htm", html, width, height); }
    // The same with the page written to Name in the folder (or a subfolder).
    void ShowFile(const std::wstring& name, const std::string& html, int width, int height) {
        WriteBytes(folder / name, html);
        viewer.SetParent(&form);
        form.SetBounds(0, 0, width + 20, height + 40);
        viewer.SetBounds(0, 0, width, height);
        form.Show();
        viewer.LoadFromFile(folder / name);
        DispatchPendingMessages();
    }
    void TearDown() override { viewer.SetParent(nullptr); }
    // What the viewer paints now, taken from its painting rather than the
    // screen, which other windows may cover.
    std::unique_ptr<TBitmap> Picture() {
        RECT client{};
        GetClientRect(viewer.Handle(), &client);
        auto picture = std::make_unique<TBitmap>(client.right, client.bottom);
        SendMessageW(viewer.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(picture->Canvas().Handle()),
                     PRF_CLIENT);
        GdiFlush();
        return picture;
    }

    TempDir folder;
    TForm form{nullptr};
    THtmlViewer viewer{nullptr};
};

}  // namespace kf::test
