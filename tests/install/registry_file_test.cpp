#include <gtest/gtest.h>

#include <algorithm>

#include "commands/install_error.h"
#include "fixtures/captured_log.h"
#include "fixtures/scratch_folder.h"
#include "install/registry_templates.h"
#include "text/path_text.h"

namespace {

using testing_support::CapturedLog;
using testing_support::ScratchFolder;
using testing_support::read_file;
using testing_support::write_file;

// UTF-16LE bytes of ASCII text.
std::string utf16le(std::string_view ascii)
{
    std::string out;
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

TEST(RegistryFile, PersonalisedCopyIsUtf16WithMarkAndCrLf)
{
    struct Case {
        std::string template_bytes;
        std::string printer_name;
        std::string expected_bytes;
    };
    const std::string mark = "\xFF\xFE";
    const Case cases[] = {
        // Every occurrence, case-sensitive; LF, CR LF and lone CR all end as CR LF.
        {"[HKEY_CURRENT_USER\\P\\New_Printer]\n\"A\"=\"New_Printer new_printer\"\r\nB\rC\n", "Office",
         mark + utf16le("[HKEY_CURRENT_USER\\P\\Office]\r\n\"A\"=\"Office new_printer\"\r\nB\r\nC\r\n")},
        // Inserted text is not searched again.
        {"x New_Printer y", "New_Printer_2", mark + utf16le("x New_Printer_2 y")},
        // No placeholder: the text unchanged, nothing added at either end.
        {"Windows Registry Editor Version 5.00", "Office", mark + utf16le("Windows Registry Editor Version 5.00")},
        // A template with its own mark: decoded, not copied twice; non-ASCII names survive.
        {"\xEF\xBB\xBFN=New_Printer", "O\u2019Neil", mark + utf16le("N=O") + "\x19\x20" + utf16le("Neil")},
    };
    for (const Case& c : cases) {
        const ScratchFolder folder;
        write_file(folder.path() / "t.txt", c.template_bytes);
        const auto written = install::process_file(folder.path() / "t.txt", "HKLM", "New_Printer", c.printer_name,
                                                   folder.path());
        EXPECT_EQ(written, folder.path() / "HKLM.reg");
        EXPECT_EQ(read_file(written), c.expected_bytes) << c.template_bytes;
    }
}

TEST(RegistryFile, ReplacesAnExistingFileWhole)
{
    const ScratchFolder folder;
    write_file(folder.path() / "HKCU.reg", std::string(1000, 'x'));
    write_file(folder.path() / "t.txt", "a");
    install::process_file(folder.path() / "t.txt", "HKCU", "New_Printer", "P", folder.path());
    EXPECT_EQ(read_file(folder.path() / "HKCU.reg"), "\xFF\xFE" + utf16le("a"));
}

TEST(RegistryFile, MissingTemplateIsAGeneralError)
{
    const ScratchFolder folder;
    const auto missing = folder.path() / "mx_pp1.txt";
    try {
        install::process_file(missing, "HKLM", "New_Printer", "P", folder.path());
        FAIL() << "no error";
    } catch (const commands::InstallError&) {
        FAIL() << "an InstallError";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Registry template not found: " + text::path_utf8(missing));
    }
}

TEST(RegistryFile, UnreadableTemplateNamesItAndKeepsTheCause)
{
    // A folder exists but cannot be read as a file.
    const ScratchFolder folder;
    const auto input = folder.path() / "mx_pp1.txt";
    std::filesystem::create_directory(input);
    try {
        install::process_file(input, "HKLM", "New_Printer", "P", folder.path());
        FAIL() << "no error";
    } catch (const commands::InstallError& e) {
        const std::string prefix = "Failed to read registry template '" + text::path_utf8(input) + "': ";
        EXPECT_EQ(std::string(e.what()).substr(0, prefix.size()), prefix);
        EXPECT_GT(std::string(e.what()).size(), prefix.size());
        EXPECT_THROW(std::rethrow_if_nested(e), std::system_error);
    }
}

TEST(RegistryTemplates, EitherTemplateMissingSkipsEverything)
{
    for (const char* present : {"", "mx_pp1.txt", "mx_pp2.txt"}) {
        const ScratchFolder folder;
        const CapturedLog log;
        if (*present != '\0') write_file(folder.path() / present, "New_Printer");
        EXPECT_FALSE(install::import_registry_templates("P", folder.path()));
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "HKLM.reg"));
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "HKCU.reg"));
        EXPECT_EQ(log.lines(),
                  std::vector<std::string>{"INFO: Registry templates not found; skipping registry import."});
    }
}

TEST(RegistryTemplates, UserTemplateReadFailureComesAfterTheMachineFileAndBeforeAnyImport)
{
    const ScratchFolder folder;
    const CapturedLog log;
    write_file(folder.path() / "mx_pp1.txt", "New_Printer");
    std::filesystem::create_directory(folder.path() / "mx_pp2.txt");
    try {
        install::import_registry_templates("P", folder.path());
        FAIL() << "no error";
    } catch (const commands::InstallError& e) {
        const std::string inner = "Failed to read registry template '" +
                                  text::path_utf8(folder.path() / "mx_pp2.txt") + "': ";
        EXPECT_EQ(std::string(e.what()).rfind("Registry import failed: " + inner, 0), 0u) << e.what();
        // The description shows the wrapper, the read error and the system's error beneath it.
        const std::string description = runtime::describe_error(e);
        EXPECT_EQ(description.rfind("Error: Registry import failed: " + inner, 0), 0u) << description;
        EXPECT_NE(description.find("\nCaused by: " + inner), std::string::npos) << description;
        EXPECT_EQ(std::count(description.begin(), description.end(), '\n'), 2) << description;
    }
    EXPECT_EQ(read_file(folder.path() / "HKLM.reg"), "\xFF\xFE" + utf16le("P"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "HKCU.reg"));
    // No reg.exe ran.
    EXPECT_EQ(log.lines(), std::vector<std::string>{});
}

}  // namespace
