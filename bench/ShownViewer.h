#pragma once
// A viewer shown at the top left of a form of its own, large enough to show
// all of it; for the benchmarks that drive a shown viewer by window messages.
#include "html/HtmlViewer.h"
#include "ui/Form.h"

namespace kf::bench {

class TShownViewer {
public:
    TShownViewer(int width, int height) {
        Viewer.SetParent(&Form);
        Form.SetBounds(0, 0, width + 20, height + 40);
        Viewer.SetBounds(0, 0, width, height);
        Form.Show();
    }
    ~TShownViewer() { Viewer.SetParent(nullptr); }
    TShownViewer(const TShownViewer&) = delete;
    TShownViewer& operator=(const TShownViewer&) = delete;

    TForm Form{nullptr};
    THtmlViewer Viewer{nullptr};
};

}  // namespace kf::bench
