#include "tool_context.h"

#include <fstream>
#include <stdexcept>

#include "process_text.h"
#include "text/path_text.h"

namespace printsim {

namespace {

// The installer starts its tools (on Windows) with none of the variables it was given, so the
// end-to-end runs of the real program name the state folder in this file beside each copy instead.
constexpr const char* STATE_FOLDER_FILE = "printsim_dir.txt";

std::optional<std::string> state_folder_from_file()
{
    std::ifstream file(text::utf8_path(program_folder()) / STATE_FOLDER_FILE, std::ios::binary);
    std::string line;
    if (!file || !std::getline(file, line)) return std::nullopt;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    return line;
}

}  // namespace

StateFolder state_folder_from_environment()
{
    std::optional<std::string> dir = environment_variable("PRINTSIM_DIR");
    if (!dir || dir->empty()) dir = state_folder_from_file();
    if (!dir || dir->empty()) {
        throw std::runtime_error("PRINTSIM_DIR is not set; it must name the state folder of the simulated print "
                                 "system (make one with: printsim init DIR)");
    }
    const std::filesystem::path path = text::utf8_path(*dir);
    if (!std::filesystem::is_directory(path)) {
        throw std::runtime_error("the state folder named by PRINTSIM_DIR does not exist: " + *dir);
    }
    return StateFolder(path);
}

void record_command(const StateFolder& folder, const std::string& tool, const std::string& command,
                    const std::vector<std::string>& argv, const std::optional<std::string>& script)
{
    folder.append_journal({.tool = tool, .command = command, .argv = argv, .script = script});
}

int refuse_command_line(const StateFolder& folder, const std::string& tool, const std::vector<std::string>& argv,
                        const std::string& reason)
{
    record_command(folder, tool, {}, argv);
    write_stderr("printsim: " + reason + "\n");
    return 1;
}

}  // namespace printsim
