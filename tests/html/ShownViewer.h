#pragma once
// A viewer in a shown form, loading an HTML text written to a page file of
// its own folder.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "html/HtmlViewer.h"
#include "tests/MessagePumping.h"
#include "tests/engine/TestFiles.h"
#include "tests/html/paint/Pixels.h"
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
    // What the viewer paints now.
    std::unique_ptr<TBitmap> Picture() { return PictureOf(viewer.Handle()); }
    // The part of the viewer still to be painted again, where the screen may
    // show what was there before: a change the screen must show makes the
    // place of its check due before the picture is read there.
    RECT Due() {
        RECT due{};
        GetUpdateRect(viewer.Handle(), &due, FALSE);
        return due;
    }

    TempDir folder;
    TForm form{nullptr};
    THtmlViewer viewer{nullptr};
};

}  // namespace kf::test
