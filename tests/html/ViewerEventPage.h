#pragma once
// The page of the viewer-events fixture: it publishes a handler for each
// event the file binds, and each handler writes the event's name (with the
// page number of the printing events) to the page's log. The bitmap and
// image requests answer from what a test sets.
#include <map>
#include <string>
#include <vector>

#include "engine/core/Text.h"
#include "html/HtmlViewer.h"
#include "tests/engine/TestFiles.h"
#include "tests/ui/StreamHelpers.h"
#include "ui/Bitmap.h"
#include "ui/ClassRegistry.h"
#include "ui/Form.h"
#include "ui/FormText.h"
#include "ui/Reader.h"

namespace kf::test {

class TViewerEventPage : public TForm {
    KF_CLASS_INFO
public:
    using TForm::TForm;

    void KeyDown(TObject*, uint16_t&, TShiftState) { Log.push_back(L"OnKeyDown"); }
    void KeyUp(TObject*, uint16_t&, TShiftState) { Log.push_back(L"OnKeyUp"); }
    void KeyPress(TObject*, wchar_t&) { Log.push_back(L"OnKeyPress"); }
    void MouseDown(TObject*, TMouseButton, TShiftState, int, int) { Log.push_back(L"OnMouseDown"); }
    void MouseUp(TObject*, TMouseButton, TShiftState, int, int) { Log.push_back(L"OnMouseUp"); }
    void MouseMove(TObject*, TShiftState, int, int) { Log.push_back(L"OnMouseMove"); }
    void MouseWheel(TObject*, TShiftState, int, POINT, bool&) { Log.push_back(L"OnMouseWheel"); }
    void Enter(TObject*) { Log.push_back(L"OnEnter"); }
    void Exit(TObject*) { Log.push_back(L"OnExit"); }
    void DragOver(TObject*, TObject*, int, int, TDragState, bool&) { Log.push_back(L"OnDragOver"); }
    void DragDrop(TObject*, TObject*, int, int) { Log.push_back(L"OnDragDrop"); }
    void BitmapRequest(TObject*, const std::wstring& source, TBitmap*& bitmap, TColor& transparent) {
        Log.push_back(L"OnBitmapRequest " + source);
        if (source != L"given.bmp") return;
        bitmap = GivenBitmap;
        transparent = GivenTransparent;
    }
    void ImageRequest(TObject*, const std::wstring& source, TImageRequest& answer) {
        Log.push_back(L"OnImageRequest " + source);
        if (auto found = Images.find(source); found != Images.end()) {
            answer.Kind = TImageRequest::Data;
            answer.Bytes = found->second;
        }
    }
    void ImageRequested(TObject*, const std::wstring& source, TImageRequest&) {
        Log.push_back(L"OnImageRequested " + source);
    }
    void Printing(TObject*, bool&) { Log.push_back(L"OnPrinting"); }
    void Printed(TObject*) { Log.push_back(L"OnPrinted"); }
    void PrintHeader(TObject*, HDC, int page, int, int, bool&) {
        Log.push_back(L"OnPrintHeader " + std::to_wstring(page));
        if (page == 1 && HeaderMarginTop > 0)
            dynamic_cast<THtmlViewer&>(*FindComponent(L"Readme")).PrintMarginTop = HeaderMarginTop;
    }
    void PrintFooter(TObject*, HDC, int page, int, int, bool&) {
        Log.push_back(L"OnPrintFooter " + std::to_wstring(page));
    }

    std::vector<std::wstring> Log;
    TBitmap* GivenBitmap = nullptr;  // the answer for "given.bmp"
    TColor GivenTransparent = -1;
    std::map<std::wstring, std::string> Images;
    double HeaderMarginTop = 0;  // set by the first page's header when above 0
};

inline const TClassInfo& TViewerEventPage::StaticClassInfo() {
    using P = TViewerEventPage;
    static const TMethodInfo methods[] = {
        PublishedMethod<TKeyEvent, &P::KeyDown>(L"ReadmeKeyDown"),
        PublishedMethod<TKeyEvent, &P::KeyUp>(L"ReadmeKeyUp"),
        PublishedMethod<TKeyPressEvent, &P::KeyPress>(L"ReadmeKeyPress"),
        PublishedMethod<TMouseEvent, &P::MouseDown>(L"ReadmeMouseDown"),
        PublishedMethod<TMouseEvent, &P::MouseUp>(L"ReadmeMouseUp"),
        PublishedMethod<TMouseMoveEvent, &P::MouseMove>(L"ReadmeMouseMove"),
        PublishedMethod<TMouseWheelEvent, &P::MouseWheel>(L"ReadmeMouseWheel"),
        PublishedMethod<TNotifyEvent, &P::Enter>(L"ReadmeEnter"),
        PublishedMethod<TNotifyEvent, &P::Exit>(L"ReadmeExit"),
        PublishedMethod<TDragOverEvent, &P::DragOver>(L"ReadmeDragOver"),
        PublishedMethod<TDragDropEvent, &P::DragDrop>(L"ReadmeDragDrop"),
        PublishedMethod<TGetBitmapEvent, &P::BitmapRequest>(L"ReadmeBitmapRequest"),
        PublishedMethod<TGetImageEvent, &P::ImageRequest>(L"ReadmeImageRequest"),
        PublishedMethod<TGetImageEvent, &P::ImageRequested>(L"ReadmeImageRequested"),
        PublishedMethod<THTMLViewPrinting, &P::Printing>(L"ReadmePrinting"),
        PublishedMethod<TNotifyEvent, &P::Printed>(L"ReadmePrinted"),
        PublishedMethod<TPagePrinted, &P::PrintHeader>(L"ReadmePrintHeader"),
        PublishedMethod<TPagePrinted, &P::PrintFooter>(L"ReadmePrintFooter"),
    };
    static const TClassInfo info{L"TViewerEventPage", &TForm::StaticClassInfo(), &Construct<P>, {}, {}, methods};
    return info;
}

// Reads the fixture into Page; the viewer in it is named Readme.
inline THtmlViewer& LoadViewerEventPage(TViewerEventPage& page) {
    const std::string text = ReadBytes(std::wstring(KF_SOURCE_FIXTURES) + L"\\html\\viewer-events.txt");
    const std::string binary = ObjectTextToBinary(Utf8ToWide(text));
    TReader(Bytes(binary)).ReadRootComponent(page);
    return dynamic_cast<THtmlViewer&>(*page.FindComponent(L"Readme"));
}

// A text of 80 lines, longer than the viewer and than a printed page.
inline std::wstring LongText() {
    std::wstring text;
    for (int line = 1; line <= 80; ++line) text += L"Line " + std::to_wstring(line) + L"\r\n";
    return text;
}

}  // namespace kf::test
