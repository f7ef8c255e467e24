#include "identify/hardware_id.h"

#include <algorithm>

#include "text/ascii_case.h"
#include "text/utf8.h"
#include "text/whitespace.h"

namespace identify {
namespace {

constexpr std::size_t CHECKSUM_DIGITS = 4;

constexpr bool is_hex_digit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

constexpr char id_char(char c) { return c == ' ' ? '_' : text::ascii_lower(c); }

bool same_id_text(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return id_char(x) == id_char(y); });
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() &&
           text::ascii_lower(text.substr(0, prefix.size())) == text::ascii_lower(prefix);
}

// The device's own part of an ID: what follows the enumerator, which ends at the last backslash
// (an INF may also list the part alone, for a device on any bus).
std::string_view without_enumerator(std::string_view id)
{
    const std::size_t backslash = id.rfind('\\');
    return backslash == std::string_view::npos ? id : id.substr(backslash + 1);
}

bool fits_hardware_id(std::string_view own_part, std::string_view name)
{
    if (own_part.size() <= CHECKSUM_DIGITS) return false;
    const std::string_view checksum = own_part.substr(own_part.size() - CHECKSUM_DIGITS);
    if (!std::all_of(checksum.begin(), checksum.end(), is_hex_digit)) return false;
    return same_id_text(own_part.substr(0, own_part.size() - CHECKSUM_DIGITS), name);
}

}  // namespace

std::string derived_id_name(std::string_view manufacturer, std::string_view model)
{
    const std::u32string joined = text::to_u32(text::trim(manufacturer) + text::trim(model));
    std::string name = text::from_u32(std::u32string_view(joined).substr(0, DERIVED_ID_NAME_LENGTH));
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

IdFit id_fit(std::string_view manufacturer, std::string_view model, std::string_view compatible_id,
             const std::vector<std::string>& ids)
{
    const bool has_name = !text::trim(manufacturer).empty() && !text::trim(model).empty();
    const std::string name = has_name ? derived_id_name(manufacturer, model) : std::string();
    const std::string cid = text::trim(compatible_id);
    IdFit best = IdFit::none;
    for (const std::string& id : ids) {
        const std::string_view own_part = without_enumerator(id);
        if (starts_with_ignoring_case(own_part, COMPATIBLE_ID_PREFIX)) {
            if (!cid.empty() && same_id_text(own_part.substr(COMPATIBLE_ID_PREFIX.size()), cid))
                best = std::max(best, IdFit::compatible_id);
        } else if (has_name && fits_hardware_id(own_part, name)) {
            return IdFit::hardware_id;
        }
    }
    return best;
}

}  // namespace identify
