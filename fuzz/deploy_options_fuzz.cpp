// The console program's command line: the input, split at NUL bytes, is the argument vector. An
// accepted install command, written back in the other value form (--opt=value), must parse to the
// same command: a value is never taken from a neighbour, and no option is lost or invented.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "deploy_console/deploy_options.h"
#include "fuzz_checks.h"
#include "install_command_checks.h"

namespace {

std::vector<std::string> split_arguments(std::string_view data)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= data.size(); ++i) {
        if (i == data.size() || data[i] == '\0') {
            out.emplace_back(data.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

std::vector<std::string> rendered(const deploy::InstallCommand& c)
{
    std::vector<std::string> out{
        "install",           "--name=" + c.name, "--host=" + c.host, "--model=" + c.model, "--protocol=" + c.protocol,
        "--queue=" + c.queue};
    if (c.set_default) out.push_back("--default");
    if (c.test_page) out.push_back("--test-page");
    if (c.require_answer) out.push_back("--require-answer");
    out.push_back("--if-exists=" + std::string(deploy::if_exists_text(c.if_exists)));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::string> arguments =
        split_arguments(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto parsed = deploy::parse_command_line(arguments);
    if (const auto* error = std::get_if<deploy::UsageError>(&parsed)) {
        fuzz::expect(!error->message.empty(), "a refusal says why");
        return 0;
    }
    const auto& command = std::get<deploy::Command>(parsed);
    const auto* install = std::get_if<deploy::InstallCommand>(&command);
    if (!install) return 0;
    const auto again = deploy::parse_command_line(rendered(*install));
    const auto* again_command = std::get_if<deploy::Command>(&again);
    fuzz::expect(again_command != nullptr, "the rendered command parses");
    const auto* again_install = std::get_if<deploy::InstallCommand>(again_command);
    fuzz::expect(again_install != nullptr && fuzz::same_install_command(*install, *again_install),
                 "the rendered command is the same");
    return 0;
}
