#include "win32/window_fonts.h"

#include <initializer_list>

#include "controller/window_geometry.h"

namespace filesend::win32 {
namespace {

constexpr wchar_t kSongFace[] = L"宋体";
constexpr wchar_t kBig5MingFace[] = L"新細明體";

// Where the described faces are missing (Wine, a system without Chinese
// fonts installed), the faces that draw the same characters, nearest first.
constexpr std::initializer_list<const wchar_t*> kSongStandIns = {
    L"SimSun", L"NSimSun", L"AR PL UMing CN", L"AR PL SungtiL GB", L"Noto Serif CJK SC"};
constexpr std::initializer_list<const wchar_t*> kBig5MingStandIns = {
    L"PMingLiU", L"MingLiU", L"AR PL UMing TW", L"AR PL Mingti2L Big5", L"Noto Serif CJK TC"};

int CALLBACK note_found(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<std::wstring*>(found) = font->lfFaceName;
    return 0;  // the first is enough
}

// The first installed face named face (any face when face is empty) that
// holds the character set; empty when there is none.
std::wstring installed(const wchar_t* face, BYTE charset) {
    LOGFONTW wanted{};
    wanted.lfCharSet = charset;
    lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
    std::wstring found;
    const HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &wanted, note_found, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

std::wstring nearest_face(const wchar_t* described, BYTE charset,
                          std::initializer_list<const wchar_t*> stand_ins) {
    if (!installed(described, charset).empty()) return described;
    for (const wchar_t* stand_in : stand_ins) {
        if (!installed(stand_in, charset).empty()) return stand_in;
    }
    std::wstring any = installed(L"", charset);
    return any.empty() ? std::wstring(described) : any;
}

UniqueFont font_of(const std::wstring& face, BYTE charset, unsigned dpi) {
    LOGFONTW font{};
    // Negative: the characters' height, not the cell's.
    font.lfHeight = -scaled(kDesignTextHeight, dpi_scale(dpi));
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = charset;
    font.lfQuality = DEFAULT_QUALITY;
    lstrcpynW(font.lfFaceName, face.c_str(), LF_FACESIZE);
    return UniqueFont(CreateFontIndirectW(&font));
}

}  // namespace

std::wstring window_face() {
    static const std::wstring face = nearest_face(kSongFace, GB2312_CHARSET, kSongStandIns);
    return face;
}

std::wstring big5_face() {
    static const std::wstring face =
        nearest_face(kBig5MingFace, CHINESEBIG5_CHARSET, kBig5MingStandIns);
    return face;
}

UniqueFont window_font(unsigned dpi) { return font_of(window_face(), GB2312_CHARSET, dpi); }

UniqueFont big5_font(unsigned dpi) { return font_of(big5_face(), CHINESEBIG5_CHARSET, dpi); }

UniqueFont status_font(unsigned dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    LOGFONTW font{};
    if (SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
        font = metrics.lfStatusFont;
    } else {
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    }
    // The status texts are Chinese: a system face without their characters
    // (Wine's Tahoma, a Western system's font) gives way, at its size, to the
    // face the window's controls draw them with.
    const std::wstring fallback = window_face();
    if (installed(font.lfFaceName, GB2312_CHARSET).empty() &&
        !installed(fallback.c_str(), GB2312_CHARSET).empty()) {
        lstrcpynW(font.lfFaceName, fallback.c_str(), LF_FACESIZE);
        font.lfCharSet = GB2312_CHARSET;
    }
    return UniqueFont(CreateFontIndirectW(&font));
}

std::wstring face_of(HFONT font) {
    const HDC screen = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(screen, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(screen, LF_FACESIZE, face);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return face;
}

}  // namespace filesend::win32
