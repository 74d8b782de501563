#pragma once
// A line that holds a file's name, fitted to a width: where it is too wide,
// what stands around the name stays whole and the name is cut in its middle,
// so that both its start and its extension show.

#include <windows.h>

#include <string>

namespace filesend::win32 {

// line as drawn in font on window within room pixels: as it is when it fits
// or name is empty or not in it, else with the name cut in its middle (an
// ellipsis in place of what is cut, never half of a surrogate pair).
std::wstring line_fitted_by_name(HWND window, HFONT font, const std::wstring& line,
                                 const std::wstring& name, int room);

}  // namespace filesend::win32
