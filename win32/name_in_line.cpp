#include "win32/name_in_line.h"

#include "win32/window_controls.h"

namespace filesend::win32 {
namespace {

bool is_low_surrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// name with all but `kept` of its units cut from its middle, an ellipsis in
// their place; never half of a surrogate pair.
std::wstring cut_in_middle(const std::wstring& name, std::size_t kept) {
    std::size_t head = (kept + 1) / 2;
    std::size_t tail = kept / 2;
    if (head < name.size() && is_low_surrogate(name[head])) --head;
    if (tail > 0 && is_low_surrogate(name[name.size() - tail])) --tail;
    return name.substr(0, head) + L"\u2026" + name.substr(name.size() - tail);
}

}  // namespace

std::wstring line_fitted_by_name(HWND window, HFONT font, const std::wstring& line,
                                 const std::wstring& name, int room) {
    const auto fits = [&](const std::wstring& text) {
        return text_extent(window, font, text).cx <= room;
    };
    const std::size_t at = name.empty() ? std::wstring::npos : line.find(name);
    if (at == std::wstring::npos || fits(line)) return line;
    const std::wstring before = line.substr(0, at);
    const std::wstring after = line.substr(at + name.size());
    // The most units of the name that fit between what stands around it.
    std::size_t fitting = 0;
    for (std::size_t low = 1, high = name.size() - 1; low <= high;) {
        const std::size_t middle = low + (high - low) / 2;
        if (fits(before + cut_in_middle(name, middle) + after)) {
            fitting = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return before + cut_in_middle(name, fitting) + after;
}

}  // namespace filesend::win32
