#include "win32_window/style_fonts.h"

#include <cwchar>
#include <initializer_list>
#include <string>

#include "platform/win32/win32_error.h"
#include "ui/dpi_scale.h"

namespace ui::win32 {
namespace {

struct StyleFont {
    const wchar_t* family;
    int points;
    bool bold;
};

constexpr StyleFont HEADER{L"Aptos", 18, true};
constexpr StyleFont SUBHEADER{L"Aptos", 12, false};
constexpr StyleFont STATUS{L"Segoe UI", 9, false};
constexpr const wchar_t* FALLBACK_FAMILY = L"Segoe UI";

int CALLBACK note_family_found(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    return 0;  // one is enough
}

LOGFONTW default_gui_font()
{
    LOGFONTW font{};
    if (::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font) == 0) {
        std::wcsncpy(font.lfFaceName, L"MS Shell Dlg", LF_FACESIZE - 1);
    }
    return font;
}

// The system's message font at the window's DPI (what dialogs use), or the default GUI font.
LOGFONTW message_font(int dpi)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0, static_cast<UINT>(dpi))) {
        return metrics.lfMessageFont;
    }
    LOGFONTW font = default_gui_font();
    font.lfHeight = -points_to_pixels(9, dpi);
    return font;
}

UniqueFont create_font(const LOGFONTW& font)
{
    UniqueFont created(::CreateFontIndirectW(&font));
    if (!created) platform::win32::throw_last_error("Cannot create the window's fonts");
    return created;
}

UniqueFont create_style_font(const StyleFont& style, const LOGFONTW& base, int dpi)
{
    LOGFONTW font = base;
    font.lfHeight = -points_to_pixels(style.points, dpi);
    font.lfWidth = 0;
    font.lfWeight = style.bold ? FW_BOLD : FW_NORMAL;
    font.lfItalic = FALSE;
    font.lfUnderline = FALSE;
    font.lfStrikeOut = FALSE;
    std::wstring family = default_gui_font().lfFaceName;
    for (const wchar_t* candidate : {style.family, FALLBACK_FAMILY}) {
        if (font_family_installed(candidate)) {
            family = candidate;
            break;
        }
    }
    std::wcsncpy(font.lfFaceName, family.c_str(), LF_FACESIZE - 1);
    font.lfFaceName[LF_FACESIZE - 1] = L'\0';
    return create_font(font);
}

}  // namespace

HFONT StyleFonts::font_for(TextStyle style) const
{
    switch (style) {
    case TextStyle::header:
        return header.get();
    case TextStyle::subheader:
        return subheader.get();
    case TextStyle::status:
        return status.get();
    case TextStyle::normal:
        break;
    }
    return control.get();
}

bool font_family_installed(std::wstring_view family)
{
    if (family.empty() || family.size() >= LF_FACESIZE) return false;
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    family.copy(wanted.lfFaceName, family.size());
    const WindowDc screen(nullptr);
    bool found = false;
    ::EnumFontFamiliesExW(screen.get(), &wanted, note_family_found, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

StyleFonts create_style_fonts(int dpi)
{
    const LOGFONTW base = message_font(dpi);
    StyleFonts fonts;
    fonts.control = create_font(base);
    fonts.header = create_style_font(HEADER, base, dpi);
    fonts.subheader = create_style_font(SUBHEADER, base, dpi);
    fonts.status = create_style_font(STATUS, base, dpi);
    return fonts;
}

}  // namespace ui::win32
