#include "deploy_console/printer_list.h"

#include <toml++/toml.h>
#include <functional>
#include <optional>
#include <utility>

namespace deploy {

namespace {

std::string at_line(std::string_view source_name, const toml::source_region& where)
{
    std::string out(source_name);
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) of ":" + std::to_string(...).
    if (where.begin.line > 0) {
        out += ':';
        out += std::to_string(where.begin.line);
    }
    out += ": ";
    return out;
}

// One [[printer]] table as the install command it stands for, or why it is not one.
std::variant<InstallCommand, PrinterListError> read_printer(const toml::table& table, std::size_t number,
                                                            std::string_view source_name)
{
    const std::string where = std::string(source_name) + ": printer " + std::to_string(number) + ": ";
    InstallCommand command;
    bool has_name = false, has_host = false, has_model = false;
    // Plain references, not a structured binding: the lambdas below use them, which clang 14
    // does not allow for bindings.
    for (const auto& entry : table) {
        const std::string name(entry.first.str());
        const toml::node& node = entry.second;
        const std::string prefix = at_line(source_name, node.source()) + "printer " + std::to_string(number) + ": ";
        const auto text = [&](std::string& field, bool* seen) -> std::optional<PrinterListError> {
            const std::optional<std::string> value = node.value_exact<std::string>();
            if (!value) return PrinterListError{prefix + "'" + name + "' must be a string."};
            field = *value;
            if (seen) *seen = true;
            return std::nullopt;
        };
        const auto flag = [&](bool& field) -> std::optional<PrinterListError> {
            const std::optional<bool> value = node.value_exact<bool>();
            if (!value) return PrinterListError{prefix + "'" + name + "' must be true or false."};
            field = *value;
            return std::nullopt;
        };
        const auto mode = [&]() -> std::optional<PrinterListError> {
            std::string value;
            if (auto wrong = text(value, nullptr)) return wrong;
            if (value == "keep") command.if_exists = IfExists::keep;
            else if (value != "fail") return PrinterListError{prefix + "'if_exists' must be \"fail\" or \"keep\"."};
            return std::nullopt;
        };
        // One handler per key; anything else is a typo that must not silently drop a setting.
        const std::pair<std::string_view, std::function<std::optional<PrinterListError>()>> handlers[] = {
            {"name", [&] { return text(command.name, &has_name); }},
            {"host", [&] { return text(command.host, &has_host); }},
            {"model", [&] { return text(command.model, &has_model); }},
            {"protocol", [&] { return text(command.protocol, nullptr); }},
            {"queue", [&] { return text(command.queue, nullptr); }},
            {"default", [&] { return flag(command.set_default); }},
            {"test_page", [&] { return flag(command.test_page); }},
            {"require_answer", [&] { return flag(command.require_answer); }},
            {"if_exists", mode},
        };
        std::optional<PrinterListError> error = PrinterListError{prefix + "unknown key '" + name + "'."};
        for (const auto& [key_name, handle] : handlers) {
            if (key_name == name) error = handle();
        }
        if (error) return *error;
    }
    if (!has_name) return PrinterListError{where + "'name' is missing."};
    if (!has_host) return PrinterListError{where + "'host' is missing."};
    if (!has_model) return PrinterListError{where + "'model' is missing."};
    return command;
}

}  // namespace

std::variant<std::vector<InstallCommand>, PrinterListError> parse_printer_list(std::string_view text,
                                                                               std::string_view source_name)
{
    if (text.size() > MAX_PRINTER_LIST_BYTES) {
        return PrinterListError{std::string(source_name) + ": larger than 1 MiB; not a printer list."};
    }
    toml::table root;
    try {
        root = toml::parse(text, source_name);
    } catch (const toml::parse_error& error) {
        return PrinterListError{at_line(source_name, error.source()) + std::string(error.description())};
    }
    std::vector<InstallCommand> printers;
    for (const auto& [key, node] : root) {
        if (key.str() != "printer") {
            return PrinterListError{at_line(source_name, node.source()) + "unknown key '" + std::string(key.str()) +
                                    "'; each printer is a [[printer]] table."};
        }
        const toml::array* list = node.as_array();
        if (!list || !list->is_array_of_tables()) {
            return PrinterListError{at_line(source_name, node.source()) + "'printer' must be [[printer]] tables."};
        }
        for (const toml::node& entry : *list) {
            auto printer = read_printer(*entry.as_table(), printers.size() + 1, source_name);
            if (auto* error = std::get_if<PrinterListError>(&printer)) return *error;
            printers.push_back(std::get<InstallCommand>(std::move(printer)));
        }
    }
    if (printers.empty()) return PrinterListError{std::string(source_name) + ": no [[printer]] table."};
    return printers;
}

}  // namespace deploy
