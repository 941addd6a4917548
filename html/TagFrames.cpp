#include "html/TagFrames.h"

namespace kf {

void TTagFrame::SetValueIfUnset(std::wstring_view name, std::wstring value) {
    Values.try_emplace(std::wstring(name), std::move(value));
}

std::wstring TTagFrame::Value(std::wstring_view name) const {
    auto it = Values.find(std::wstring(name));
    return it == Values.end() ? std::wstring() : it->second;
}

TTagFrameStack::TTagFrameStack() { Reset(0, 1); }

void TTagFrameStack::Reset(int codePage, int charset) {
    frames_.clear();
    auto root = std::make_shared<TTagFrame>();
    root->Tag = L"default";
    root->CodePage = codePage;
    root->Charset = charset;
    frames_.push_back(std::move(root));
}

TTagFrame& TTagFrameStack::PushTag(std::wstring_view tag, const TAttributeList& attributes, std::wstring_view pseudo) {
    auto frame = std::make_shared<TTagFrame>();
    frame->Tag = tag;
    frame->Classes = attributes.ClassNames();
    frame->Id = attributes.IdName();
    frame->Pseudo = pseudo;
    frame->Title = attributes.TitleText();
    frame->StyleText = attributes.StyleText();
    frame->CodePage = Top().CodePage;
    frame->Charset = Top().Charset;
    frames_.push_back(std::move(frame));
    return Top();
}

void TTagFrameStack::PopTag(std::wstring_view tag) {
    for (size_t i = frames_.size() - 1; i >= 1; --i) {
        if (frames_[i]->Tag == tag) {
            frames_.erase(frames_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void TTagFrameStack::PopTop() {
    if (frames_.size() >= 2) frames_.pop_back();
}

void TTagFrameStack::CutBack(size_t depth) {
    while (frames_.size() > depth && frames_.size() >= 2) frames_.pop_back();
}

}  // namespace kf
