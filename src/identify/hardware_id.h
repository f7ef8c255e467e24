#pragma once
// How Windows names a printer by its IEEE 1284 device ID, and whether an INF model line lists
// that name.
//
// USBPRINT, LPTENUM, WSDPRINT and the other printer enumerators give a device the hardware ID
// <enumerator>\<manufacturer><model><checksum>: the device ID's manufacturer and model joined,
// blanks replaced by underscores, cut to 20 characters, then a four-digit hexadecimal checksum
// of manufacturer and model. Windows documents the checksum as a CRC but warns that the one it
// computes may match no published algorithm and tells driver writers to copy the ID from a
// device's installation log instead, so it is never computed here: an ID fits when its text
// between the enumerator's backslash and the four checksum digits equals the joined and cut
// manufacturer and model, letter case ignored and a blank taken for an underscore. Since
// Windows 7 a device ID's CID value also gives the compatible ID 1284_CID_<value>, compared the
// same way.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace identify {

inline constexpr std::size_t DERIVED_ID_NAME_LENGTH = 20;
inline constexpr std::string_view COMPATIBLE_ID_PREFIX = "1284_CID_";

// How well a model's IDs fit a device ID, from worst to best: a model line's hardware IDs rank
// before its compatible IDs, as Windows ranks them.
enum class IdFit { none, compatible_id, hardware_id };

// The manufacturer and model joined as the enumerators join them before the checksum: blanks as
// underscores, at most DERIVED_ID_NAME_LENGTH code points. Both are trimmed first.
std::string derived_id_name(std::string_view manufacturer, std::string_view model);

// The best fit of any of the IDs to a device ID's manufacturer, model and CID value (each may be
// empty; a hardware ID needs both manufacturer and model).
IdFit id_fit(std::string_view manufacturer, std::string_view model, std::string_view compatible_id,
             const std::vector<std::string>& ids);

}  // namespace identify
