#pragma once
// How a form control hands page text to Wine's own controls (edit, list
// and combo boxes, buttons), which place it through the script services:
// where a mark follows a glyph that stands for several letters (lam-alef,
// a Kurdish lam with alef, a presentation form of lam-alef), that placing
// reads outside its buffers and ends the program. Whether a face forms such
// a glyph for a text is asked of the face's own shaping; in a face whose
// missing letters Wine shows in a face of its own choice, that face joins
// them.
#include <windows.h>

#include <string>
#include <string_view>

namespace kf {

// The controls that take page text: those whose text GDI draws (buttons,
// list and combo boxes) and Wine's edit control, which places its text
// itself through the script services' string analysis. The edit faulted
// on marks after letters whatever the face's shaping showed: in Noto Naskh
// Arabic, which forms no ligature there, on "لاً" after Syriac or Thaana
// with its vowels, and in every face on one long word of "لاً".
enum class TNativeControl { Drawn, Edit };

struct TControlText {
    std::wstring Face;
    // No face shows the text as it stands: the control is handed
    // MarksApartFromLigatures(Font, Text), Font the page's in Face, or
    // where EveryMark, MarksApartFromLetters(Text).
    bool MarksApart = false, EveryMark = false;
    LOGFONTW Font{};
};
// For right-to-left Text under Wine (UnderWine), the first face that has
// every letter of Text and draws no glyph for several letters of a word
// that holds a mark: Font's own, the face the fallback takes for Text's
// right-to-left letters, the installed faces that have them. Where none
// does, the first that has its letters (else Font's own) with the marks
// apart. An edit (Kind) takes the first face that has every letter of
// Text, and text with marks is handed with every mark apart from the
// letters before it. Off Wine, and for other text, Font's own face and
// Text as it is.
TControlText NativeControlText(const LOGFONTW& font, std::wstring_view text, bool underWine,
                               TNativeControl kind = TNativeControl::Drawn);
// Text with a zero width non-joiner, in each word's run of one
// right-to-left script that holds a mark, before each letter where one
// takes a ligature of Font apart (and, where Font lacks letters of the run,
// of the faces that have them), and where one remains (a presentation form)
// before each mark after a letter: the letters show unjoined, the mark on
// the last of them. Where no face has every letter of the run, each of its
// marks after a letter is kept apart. Other runs (Latin, characters of no
// script) stay as they are.
std::wstring MarksApartFromLigatures(const LOGFONTW& font, std::wstring_view text);
// Text with a zero width non-joiner before each mark that follows a letter
// of a right-to-left script (or a joiner after one): whatever glyph a face
// draws for the letters, the mark stands apart from it, on the letters
// unjoined. Marks after other letters (Latin, which Wine joins into no
// ligature before a mark) stay as they are.
std::wstring MarksApartFromLetters(std::wstring_view text);
// Text without the non-joiners MarksApartFromLetters puts in: what a user
// changed in an edit handed such text, as the page would have it.
std::wstring MarksTogether(std::wstring_view text);

}  // namespace kf
