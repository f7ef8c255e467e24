// Printer lists of any bytes: the reader never fails but by its refusal, and an accepted list,
// written back as JSON by nlohmann/json itself, reads as the same printers.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "deploy_console/printer_list.h"
#include "fuzz_checks.h"
#include "install_command_checks.h"

namespace {

std::string rendered(const std::vector<deploy::InstallCommand>& printers)
{
    nlohmann::json list = nlohmann::json::array();
    for (const deploy::InstallCommand& c : printers) {
        list.push_back({{"name", c.name},
                        {"host", c.host},
                        {"model", c.model},
                        {"protocol", c.protocol},
                        {"queue", c.queue},
                        {"default", c.set_default},
                        {"test_page", c.test_page},
                        {"require_answer", c.require_answer},
                        {"if_exists", deploy::if_exists_text(c.if_exists)}});
    }
    return nlohmann::json{{"printers", list}}.dump(2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = deploy::parse_printer_list(text, "fuzz.json");
    if (const auto* error = std::get_if<deploy::PrinterListError>(&parsed)) {
        fuzz::expect(error->message.starts_with("fuzz.json: "), "a refusal names the file", error->message);
        return 0;
    }
    const auto& printers = std::get<std::vector<deploy::InstallCommand>>(parsed);
    fuzz::expect(!printers.empty(), "an accepted list has a printer");
    const std::string again_text = rendered(printers);
    const auto again = deploy::parse_printer_list(again_text, "fuzz.json");
    const auto* again_printers = std::get_if<std::vector<deploy::InstallCommand>>(&again);
    fuzz::expect(again_printers != nullptr, "the rendered list parses", again_text);
    fuzz::expect(again_printers->size() == printers.size(), "as many printers");
    for (std::size_t i = 0; i < printers.size(); ++i) {
        fuzz::expect(fuzz::same_install_command(printers[i], (*again_printers)[i]), "the same printer", again_text);
    }
    return 0;
}
