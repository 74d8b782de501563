#pragma once
// The window's fonts at a monitor's density: the described faces where they
// are installed, else the nearest installed face that has their characters.

#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>

namespace filesend::win32 {

struct FontDeleter {
    void operator()(HFONT font) const { DeleteObject(font); }
};
using UniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

// "宋体" (GB2312), 12 pixels at 96 pixels per inch: the window and its buttons.
UniqueFont window_font(unsigned dpi);
// "新細明體" (Big5), 12 pixels at 96 pixels per inch: the labels and edit boxes.
UniqueFont big5_font(unsigned dpi);
// The system's font for status texts, at dpi; where its face has no
// Chinese characters, the window's face (as window_face() picks it) at the
// system font's size.
UniqueFont status_font(unsigned dpi);

// The face CreateFont is asked for: the described one when it is installed
// for the character set, else the first installed stand-in of the list, else
// any installed face of that character set, else the described one (the
// system's font mapper then picks).
std::wstring window_face();
std::wstring big5_face();

// The face a font draws with, as the system reports it once selected.
std::wstring face_of(HFONT font);

}  // namespace filesend::win32
