#include "install/input_validation.h"

#include "install/host_address.h"
#include "text/utf8.h"

namespace install {
namespace {

constexpr bool is_control_or_line_separator(char32_t c)
{
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

bool has_invalid_printer_name_char(std::string_view name)
{
    for (std::size_t pos = 0; pos < name.size();) {
        const text::Utf8Step step = text::next_utf8(name, pos);
        if (step.code_point) {
            const char32_t c = *step.code_point;
            if (is_control_or_line_separator(c)) return true;
            if (c < 0x80 && INVALID_PRINTER_NAME_CHARS.find(static_cast<char>(c)) != std::string_view::npos) {
                return true;
            }
        }
        pos += step.length;
    }
    return false;
}

constexpr bool is_queue_name_char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
}

}  // namespace

bool queue_name_matches(std::string_view queue_name)
{
    if (queue_name.empty() || queue_name.size() > 127) return false;
    for (const char c : queue_name) {
        if (!is_queue_name_char(c)) return false;
    }
    return true;
}

std::optional<InputRefusal> check_inputs(std::string_view printer_name, std::string_view host,
                                         std::string_view queue_name, std::string_view protocol)
{
    if (printer_name.empty()) return InputRefusal{"Please enter the printer name.", InputField::printer_name};
    if (text::code_point_count(printer_name) > MAX_PRINTER_NAME_LENGTH) {
        return InputRefusal{"Printer name is too long.", InputField::printer_name};
    }
    if (has_invalid_printer_name_char(printer_name)) {
        return InputRefusal{"Printer name contains invalid characters: \\ / : * ? \" < > | ,", InputField::printer_name};
    }
    if (host.empty()) return InputRefusal{"Please enter the printer IP address or hostname.", InputField::host};
    if (!is_valid_host(host)) return InputRefusal{"Enter a valid IP address or hostname.", InputField::host};
    if (protocol == "LPR") {
        if (queue_name.empty()) return InputRefusal{"Please enter the queue name for LPR printing.", InputField::queue};
        if (!queue_name_matches(queue_name)) {
            return InputRefusal{"Queue name may only contain letters, numbers, dots, underscores, and hyphens.",
                                InputField::queue};
        }
    }
    return std::nullopt;
}

std::optional<std::string> validate_inputs(std::string_view printer_name, std::string_view host,
                                           std::string_view queue_name, std::string_view protocol)
{
    const std::optional<InputRefusal> refusal = check_inputs(printer_name, host, queue_name, protocol);
    if (!refusal) return std::nullopt;
    return refusal->message;
}

}  // namespace install
