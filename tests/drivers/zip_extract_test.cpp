/*
 * Tests the extraction of driver packages and the writing of bundles against real archives in
 * scratch folders. Most extraction tests build an archive with the fixture, some then patch its
 * header bytes, and all of them compare what extract_zip leaves on disk or throws with what is
 * expected. Setting supplies the common layout and the check that nothing landed outside the
 * destination. The refusal tests also require that the destination still holds only the archive,
 * while damage found during unpacking may leave members behind. The ZipWriter tests read their
 * archives back through ZipReader and, where it is installed, Python.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "commands/install_error.h"
#include "drivers/safe_extract.h"
#include "drivers/zip_archive.h"
#include "fixtures/host_links.h"
#include "fixtures/scratch_folder.h"
#include "fixtures/zip_fixture.h"
#include "platform/platform.h"
#include "text/path_text.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ZipFixtureMember;

// Every file and folder below root, relative, UTF-8, folders with a trailing slash.
std::set<std::string> tree(const fs::path& root)
{
    std::set<std::string> out;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        // The generic form has forward slashes on every platform, so that one expected set serves
        // all. It consists of char8_t and is therefore copied into a std::string on the next line.
        const std::u8string generic = entry.path().lexically_relative(root).generic_u8string();
        std::string name(generic.begin(), generic.end());
        if (entry.is_directory()) name += '/';
        out.insert(name);
    }
    return out;
}

// Repeatable filler: the same size and seed give the same bytes. Unsigned arithmetic wraps by
// definition, so the sequence does not depend on the platform. The last line usually overshoots
// the size and is cut.
std::string text_of(std::size_t size, unsigned seed)
{
    std::string out;
    out.reserve(size);
    unsigned state = seed;
    while (out.size() < size) {
        state = state * 1103515245U + 12345U;
        out += "Printer driver line " + std::to_string(state >> 20) + " data\r\n";
        out += static_cast<char>(state >> 24);
    }
    out.resize(size);
    return out;
}

// As in a run: the archive lies in the destination as mx_driver.zip. The destination sits two
// levels down in a scratch folder, which must hold nothing else afterwards.
struct Setting {
    testing_support::ScratchFolder scratch;
    // The initializers run in the order of declaration: dest needs scratch, and archive needs
    // dest. Reordering these fields would use a path before it exists.
    fs::path dest = scratch.path() / "outer" / "dest";
    fs::path archive = dest / "mx_driver.zip";

    explicit Setting(const std::vector<ZipFixtureMember>& members)
    {
        fs::create_directories(dest);
        testing_support::write_zip(archive, members);
    }
    // Lists the whole scratch folder and allows only the two outer folders and what lies in dest.
    // A file that climbed one level, such as outer/x, or two levels would appear as an extra name.
    // What dest itself should hold is for the caller to check.
    void expect_nothing_beside_dest() const
    {
        std::set<std::string> expected = {"outer/", "outer/dest/"};
        for (const std::string& name : tree(dest)) expected.insert("outer/dest/" + name);
        EXPECT_EQ(tree(scratch.path()), expected);
    }
};

TEST(ExtractZip, ExtractsATreeByteExact)
{
    // The third field stores a member uncompressed, so both ways of reading are covered, for small
    // members and for larger ones. The Deflate member of 1 MiB and 17 bytes does not end on a
    // round size.
    std::vector<ZipFixtureMember> members = {
        {"drivers/", ""},
        {"drivers/d64bit/model.inf", text_of(5000, 1)},
        {"drivers/arm64/model.inf", text_of(3000, 2), true},
        {"empty.txt", ""},
        {"Gr\u00FC\u00DFe/\u00F8 \u6F22.txt", "non-ASCII"},
        {"./a//b", "dots and doubled slashes"},
        {"C:/c/d", "drive dropped"},
        {"only_folder/", ""},
        {"big.bin", text_of(1024 * 1024 + 17, 3)},
        {"big_stored.bin", text_of(300 * 1024, 4), true},
    };
    for (int i = 0; i < 40; ++i) {
        members.push_back({"many/file" + std::to_string(i) + ".dll", text_of(1000 + 97 * i, 10 + i)});
    }
    const Setting setting(members);

    drivers::extract_zip(setting.archive, setting.dest);

    // Folders such as drivers/d64bit/ and many/ have no entry of their own in the archive; they
    // must be created for the files in them.
    std::set<std::string> expected = {"mx_driver.zip", "drivers/", "drivers/d64bit/", "drivers/d64bit/model.inf",
                                      "drivers/arm64/", "drivers/arm64/model.inf", "empty.txt",
                                      "Gr\u00FC\u00DFe/", "Gr\u00FC\u00DFe/\u00F8 \u6F22.txt", "a/", "a/b", "c/",
                                      "c/d", "only_folder/", "big.bin", "big_stored.bin", "many/"};
    for (int i = 0; i < 40; ++i) expected.insert("many/file" + std::to_string(i) + ".dll");
    EXPECT_EQ(tree(setting.dest), expected);
    // Only these two members land under a name other than their own; all others are looked up as
    // they are called.
    const std::map<std::string, std::string> landing = {{"./a//b", "a/b"}, {"C:/c/d", "c/d"}};
    for (const ZipFixtureMember& member : members) {
        // Folder members have no bytes to compare; the tree comparison above has covered them.
        if (member.name.ends_with('/')) continue;
        const auto moved = landing.find(member.name);
        const std::string relative = moved == landing.end() ? member.name : moved->second;
        EXPECT_EQ(testing_support::read_file(setting.dest / text::utf8_path(relative)), member.bytes) << relative;
    }
    setting.expect_nothing_beside_dest();
}

// Names that try to leave the destination lose their drive, root and dot parts and land inside.
TEST(ExtractZip, AbsoluteAndClimbingNamesLandInsideTheDestination)
{
    struct Case {
        std::string name;
        std::string lands_at;
    };
    // Dot parts are dropped, not resolved: a/../../x loses both ".." and becomes a/x, where
    // resolving would climb out. For a network path the server and the share are the root, so
    // //server/share/dir/x keeps only dir/x.
    const std::vector<Case> cases = {
        {"../x", "x"},
        {"..\\x", "x"},
        {"/abs", "abs"},
        {"C:\\x", "x"},
        {"C:x", "x"},
        {"a:b", "b"},  // a one-letter first part is a drive by Windows' rules, not a stream name
        {"\\\\server\\share\\x", "x"},
        {"//server/share/dir/x", "dir/x"},
        {"\\\\?\\C:\\x", "x"},
        {"//?/UNC/server/share/x", "x"},
        {"\\\\.\\C:\\sub\\x", "sub/x"},
        {"a/../../x", "a/x"},
        {"a\\.\\..\\b\\x", "a/b/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The second member is a folder of whose name nothing remains. It must be passed over
        // without an error or a trace in the tree, unlike the file "../..", which the next test
        // expects to be refused.
        const Setting setting({{c.name, "payload"}, {"../", ""}});

        drivers::extract_zip(setting.archive, setting.dest);

        EXPECT_EQ(testing_support::read_file(setting.dest / text::utf8_path(c.lands_at)), "payload");
        std::set<std::string> expected = {"mx_driver.zip", c.lands_at};
        // Adds each folder above the file: for a/b/x first a/b/, then a/. A bare x has an empty
        // parent, so the loop does not run.
        for (fs::path parent = fs::path(c.lands_at).parent_path(); !parent.empty(); parent = parent.parent_path()) {
            expected.insert(parent.generic_string() + "/");
        }
        EXPECT_EQ(tree(setting.dest), expected);
        setting.expect_nothing_beside_dest();
    }
}

// Refused archives fail before anything is written: the destination keeps only the archive.
TEST(ExtractZip, RefusesUnsafeMembersNamingThem)
{
    // Unix mode in octal: 0120000 is the file type of a symbolic link, 0777 its permissions. The
    // member's data is the link's target.
    constexpr std::uint32_t SYMLINK_MODE = 0120777;
    struct Case {
        std::vector<ZipFixtureMember> members;
        std::string refused;  // as the message shows it
        std::string reason;
    };
    // Names are compared as Windows would, without regard to case and after cleaning: a/b.txt and
    // ./a\b.txt are one path, and the later member is blamed. When a file and a folder collide, it
    // is the file that is named, even if it comes first. The harmless ok.txt ahead of
    // mx_driver.zip would show up in the tree if members were written before all were checked.
    const std::vector<Case> cases = {
        {{{"ab:c", "x"}}, "ab:c", "colon"},
        {{{"dir/file.txt:stream", "x"}}, "dir/file.txt:stream", "colon"},
        {{{"a\x01" "b", "x"}}, "a\\x01b", "control character"},
        {{{"a\x7F", "x"}}, "a\\x7F", "control character"},
        {{{"CON", "x"}}, "CON", "device name"},
        {{{"sub/nul.txt", "x"}}, "sub/nul.txt", "device name"},
        {{{"Com1.log/", ""}}, "Com1.log/", "device name"},
        {{{"lpt9", "x"}}, "lpt9", "device name"},
        {{{"x.", "x"}}, "x.", "ends with a dot or a space"},
        {{{"x ", "x"}}, "x ", "ends with a dot or a space"},
        {{{"dir /x", "x"}}, "dir /x", "ends with a dot or a space"},
        {{{"a|b", "x"}}, "a|b", "does not allow"},
        {{{"link", "/etc/passwd", false, SYMLINK_MODE}}, "link", "symbolic link"},
        {{{"Readme.txt", "1"}, {"README.TXT", "2"}}, "README.TXT", "same path"},
        {{{"a/b.txt", "1"}, {"./a\\b.txt", "2"}}, "./a\\b.txt", "same path"},
        {{{"sub", "file"}, {"sub/inner", "x"}}, "sub", "folder of the same path"},
        {{{"ok.txt", "x"}, {"mx_driver.zip", "x"}}, "mx_driver.zip", "exists already"},
        {{{"MX_Driver.zip/x", "x"}}, "MX_Driver.zip/x", "not a folder"},
        {{{"../..", "x"}}, "../..", "no file name is left"},
        {{{"folder/", "data", true}}, "folder/", "holds data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        const Setting setting(c.members);
        // Two of the cases aim at the archive's own path, so its bytes are kept to show that it
        // was not overwritten.
        const std::string archive_bytes = testing_support::read_file(setting.archive);

        try {
            drivers::extract_zip(setting.archive, setting.dest);
            ADD_FAILURE() << "no refusal";
        } catch (const commands::InstallError& error) {
            const std::string message = error.what();
            // The message must open with the refused member's name, with control characters
            // written as escapes such as \x01. The reason may stand anywhere after it.
            EXPECT_TRUE(message.starts_with("Refused ZIP member \"" + c.refused + "\": ")) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
        EXPECT_EQ(tree(setting.dest), std::set<std::string>{"mx_driver.zip"});
        EXPECT_EQ(testing_support::read_file(setting.archive), archive_bytes);
        setting.expect_nothing_beside_dest();
    }
}

// Archives whose headers lie fail with the reader's error, naming the member where there is one.
// A link or junction already in the destination is never written through: a member that needs it
// as a folder is refused.
TEST(ExtractZip, ALinkInTheDestinationIsNotWrittenThrough)
{
    // The link's target is a scratch folder of its own, so a file written through the link would
    // be found there and nowhere else.
    const testing_support::ScratchFolder outside;
    Setting s(std::vector<ZipFixtureMember>{{"link/evil.inf", "x"}});
    std::error_code error;
    fs::create_directory_symlink(outside.path(), s.dest / "link", error);
    // Creation can report success without a usable link, so the result is tested as well as the
    // error code. Without a link the test would prove nothing, and it is skipped.
    if (error || !platform::is_link_or_junction(s.dest / "link"))
        GTEST_SKIP() << "no folder link can be made here (Wine makes none)";
    try {
        drivers::extract_zip(s.archive, s.dest);
        ADD_FAILURE() << "extracted";
    } catch (const commands::InstallError& e) {
        EXPECT_NE(std::string(e.what()).find("is not a folder"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(fs::is_empty(outside.path()));
}

// Uses a folder tree and links prepared beforehand, as the test cannot make them itself. The
// archive lies beside the destination here, not in it as with Setting.
TEST(ExtractZip, AReparsePointMadeOnTheHostIsNotWrittenThrough)
{
    const std::optional<fs::path> links = testing_support::host_links();
    if (!links) GTEST_SKIP() << "no host links (made for the Windows run)";
    const fs::path dest = *links / "tree";
    const fs::path archive = *links / "package.zip";
    testing_support::write_zip(archive, {{"link/evil.inf", "x"}, {"sub/new.inf", "y"}});
    EXPECT_THROW(drivers::extract_zip(archive, dest), commands::InstallError);
    EXPECT_FALSE(fs::exists(*links / "outside" / "d64bit" / "evil.inf"));
}

// Each case builds a sound archive, changes a few bytes and expects a ZipError. Size and CRC are
// mostly patched alike in the local and the central header, so that the headers agree and the
// fault shows only when the data is unpacked; that error names the member. The case that patches
// the central header alone expects no member name.
TEST(ExtractZip, DamagedArchivesFail)
{
    using testing_support::CENTRAL_HEADER;
    using testing_support::END_RECORD;
    using testing_support::LOCAL_HEADER;
    using testing_support::patch_u16;
    using testing_support::patch_u32;
    using testing_support::read_u32;
    const std::string victim = "victim.dll";

    // Changes the 32-bit field at `offset` of the victim's local or central header.
    const auto patch = [&](std::string& bytes, std::string_view header, std::size_t offset,
                           std::function<std::uint32_t(std::uint32_t)> change) {
        // The offset counts from the header's signature, and the same field lies at different
        // places: the size at 22 in the local header and 24 in the central one, the CRC at 14 and
        // 16.
        const std::size_t at = testing_support::find_header(bytes, header, victim) + offset;
        patch_u32(bytes, at, change(read_u32(bytes, at)));
    };
    const auto minus_one = [](std::uint32_t v) { return v - 1; };
    const auto plus_one = [](std::uint32_t v) { return v + 1; };
    const auto flip = [](std::uint32_t v) { return v ^ 1U; };
    // Beyond what a worker inflates whole, yet under the packed-size ratio that marks a ZIP bomb.
    const auto huge = [](std::uint32_t) { return 25U << 20; };
    const auto change_count = [](std::string& b, int by) {
        // The end record is the last one in the archive, hence the search from the back. It holds
        // the entry count twice, for this disk at 8 and in total at 10, and both change together.
        const std::size_t end = b.rfind(END_RECORD);
        for (const std::size_t field : {end + 8, end + 10}) {
            // The fields are 16 bits wide and little-endian, so the low half of a 32-bit read is
            // the count. The sum is taken as int so that minus one works.
            patch_u16(b, field, static_cast<std::uint16_t>(static_cast<int>(read_u32(b, field) & 0xFFFF) + by));
        }
    };
    struct Case {
        std::string what;
        bool stored;
        std::function<void(std::string&)> corrupt;
        // Whether the message must quote the victim's name; faults of the archive as a whole
        // belong to no member.
        bool names_member;
    };
    const std::vector<Case> cases = {
        {"entry count too high", false, [&](std::string& b) { change_count(b, 1); }, false},
        {"entry count too low", false, [&](std::string& b) { change_count(b, -1); }, false},
        {"declared size too small", false,
         [&](std::string& b) { patch(b, LOCAL_HEADER, 22, minus_one), patch(b, CENTRAL_HEADER, 24, minus_one); }, true},
        {"declared size too large", false,
         [&](std::string& b) { patch(b, LOCAL_HEADER, 22, plus_one), patch(b, CENTRAL_HEADER, 24, plus_one); }, true},
        // Not a size to allocate for: the member is streamed and found short.
        {"declared size far too large", false,
         [&](std::string& b) { patch(b, LOCAL_HEADER, 22, huge), patch(b, CENTRAL_HEADER, 24, huge); }, true},
        {"damaged Deflate data", false,
         [&](std::string& b) {
             const std::size_t local = testing_support::find_header(b, LOCAL_HEADER, victim);
             // The data follows 30 fixed bytes, the name and the extra field, whose length is at
             // offset 28. That length is read because the extra field may be present or not.
             const std::size_t data = local + 30 + victim.size() + (read_u32(b, local + 28) & 0xFFFF);
             // Exclusive-or with a value other than zero changes every one of the 64 bytes.
             // Starting 200 bytes in leaves the beginning of the stream intact, so the fault comes
             // up midway.
             for (std::size_t i = 0; i < 64; ++i) b[data + 200 + i] = static_cast<char>(b[data + 200 + i] ^ 0x5A);
         },
         true},
        {"stored, declared size too small", true,
         [&](std::string& b) { patch(b, LOCAL_HEADER, 22, minus_one), patch(b, CENTRAL_HEADER, 24, minus_one); }, true},
        {"wrong CRC", false,
         [&](std::string& b) { patch(b, LOCAL_HEADER, 14, flip), patch(b, CENTRAL_HEADER, 16, flip); }, true},
        {"stored, wrong CRC", true,
         [&](std::string& b) { patch(b, LOCAL_HEADER, 14, flip), patch(b, CENTRAL_HEADER, 16, flip); }, true},
        {"central size differs from the local one", false,
         [&](std::string& b) { patch(b, CENTRAL_HEADER, 24, plus_one); }, false},
        {"not a ZIP archive", false, [](std::string& b) { b = "not a zip archive"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ZipFixtureMember> members;
        for (int i = 0; i < 6; ++i) members.push_back({"good" + std::to_string(i) + ".bin", text_of(50000, 20 + i)});
        // The victim goes in fourth, between good2.bin and good3.bin, so sound members are around
        // it when it fails.
        members.insert(members.begin() + 3, {victim, text_of(200000, 7), c.stored});
        const Setting setting(members);
        std::string bytes = testing_support::read_file(setting.archive);
        // The fixture can only write a sound archive, so the damage is done to its bytes and the
        // file is written again.
        c.corrupt(bytes);
        testing_support::write_file(setting.archive, bytes);

        try {
            drivers::extract_zip(setting.archive, setting.dest);
            ADD_FAILURE() << "no failure";
        } catch (const drivers::ZipError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(text::path_utf8(setting.archive)), std::string::npos) << message;
            if (c.names_member) {
                EXPECT_NE(message.find("\"" + victim + "\""), std::string::npos) << message;
            }
        }
        // Which members were finished before the failure is left open. Only names from the archive
        // are allowed, though, so a leftover temporary file under another name would fail here.
        for (const std::string& name : tree(setting.dest)) {
            EXPECT_TRUE(name == "mx_driver.zip" || name == victim || name.starts_with("good")) << name;
        }
        setting.expect_nothing_beside_dest();
    }
}

TEST(ZipWriter, WritesMembersTheReaderAndPythonReadBack)
{
    const testing_support::ScratchFolder scratch;
    struct Source {
        std::string member;
        std::string file;
        std::string bytes;
        std::time_t mtime;
    };
    // Besides a small text, there is a file whose name on disk differs from its member name, and
    // an empty one, which must still be marked as Deflate. The times are even because a ZIP
    // header's DOS time counts in steps of two seconds, so an odd second could come back changed.
    const std::vector<Source> sources = {
        {"summary.txt", "summary.txt", "Line 1\r\nLine 2", 1700000000},
        {"logs/printer_installer_20260409_101530.log", "Gr\u00FC\u00DFe.log", text_of(400000, 5), 1600000002},
        {"resources/mx_driver.zip", "mx_driver.zip", "", 1500000004},
    };
    // Names outside every ANSI code page prove that libzip gets UTF-8 paths through on Windows.
    const fs::path folder = scratch.path() / text::utf8_path("s\u00F6urces \u6F22");
    fs::create_directories(folder);
    const fs::path archive = scratch.path() / text::utf8_path("\u00C4rchiv \u6F22") / "bundle.zip";
    fs::create_directories(archive.parent_path());
    // An archive already at the path must be replaced, not extended or refused; the check for the
    // PK signature after closing shows that the old text is gone.
    testing_support::write_file(archive, "an older file that is replaced");

    drivers::ZipWriter writer(archive);
    for (const Source& source : sources) {
        const fs::path file = folder / text::utf8_path(source.file);
        testing_support::write_file(file, source.bytes);
        const auto mtime = std::chrono::system_clock::from_time_t(source.mtime);
        fs::last_write_time(file, std::chrono::file_clock::from_sys(mtime));
        writer.add_file(source.member, file);
    }
    // The archive is complete only after close, so the reader is opened after it.
    writer.close();
    EXPECT_TRUE(testing_support::read_file(archive).starts_with("PK\x03\x04"));

    const drivers::ZipReader reader(archive);
    ASSERT_EQ(reader.entry_count(), sources.size());
    // Far smaller than the 400,000-byte log, so that member takes many reads, while the empty one
    // ends at the first.
    std::vector<char> buffer(1000);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const drivers::ZipEntry entry = reader.entry(i);
        EXPECT_EQ(entry.name, sources[i].member);
        EXPECT_EQ(entry.size, sources[i].bytes.size());
        EXPECT_EQ(entry.compression_method, 8);  // Deflate
        EXPECT_EQ(entry.mtime, sources[i].mtime);
        EXPECT_FALSE(entry.is_directory());
        drivers::ZipMemberReader member = reader.open_member(entry);
        std::string content;
        while (const std::size_t got = member.read(buffer)) content.append(buffer.data(), got);
        EXPECT_EQ(content, sources[i].bytes);
    }

    // The first command only finds out whether Python can be run; without it this check is left
    // out.
    if (!platform::is_windows() && std::system("python3 -c pass") == 0) {
        // Python's exit status is 0 only if testzip finds no bad member and the names match in the
        // order they were added. The member names go unquoted to the shell and so must hold no
        // spaces.
        const std::string command = "python3 -c 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                                    "sys.exit(z.testzip() is not None or z.namelist() != sys.argv[2:])' '" +
                                    text::path_utf8(archive) + "' " + sources[0].member + " " +
                                    sources[1].member + " " + sources[2].member;
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
}

// Both errors must name what went wrong: a repeated member its name and the archive, an archive
// that cannot be created its path.
TEST(ZipWriter, FailuresNameTheFiles)
{
    const testing_support::ScratchFolder scratch;
    const fs::path source = scratch.path() / "a.txt";
    testing_support::write_file(source, "a");
    drivers::ZipWriter writer(scratch.path() / "out.zip");
    writer.add_file("a.txt", source);
    try {
        writer.add_file("a.txt", source);
        ADD_FAILURE() << "a second member of the same name was accepted";
    } catch (const drivers::ZipError& error) {
        EXPECT_NE(std::string(error.what()).find("\"a.txt\""), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("out.zip"), std::string::npos) << error.what();
    }

    // Constructor, add_file and close share one try block, since any of them may be the one to
    // throw.
    try {
        // libzip notices the missing folder at open on Windows, at close elsewhere.
        drivers::ZipWriter unwritable(scratch.path() / "missing" / "out.zip");
        unwritable.add_file("a.txt", source);
        unwritable.close();
        ADD_FAILURE() << "an archive in a missing folder was written";
    } catch (const drivers::ZipError& error) {
        EXPECT_NE(std::string(error.what()).find("missing"), std::string::npos) << error.what();
    }
}

}  // namespace

namespace {

// Bytes that Deflate cannot shrink.
std::string noise(std::size_t size, unsigned seed)
{
    std::string out(size, '\0');
    unsigned state = seed;
    for (char& c : out) {
        state = state * 1103515245U + 12345U;
        // The cast keeps bits 23 to 30 of the state; the lowest bits of such a generator repeat
        // after short periods and would compress.
        c = static_cast<char>(state >> 23);
    }
    return out;
}

// Declares `size` for the member in both of its headers, as a crafted archive would.
void declare_size(std::string& bytes, const std::string& member, std::uint32_t size)
{
    // Only the unpacked size changes, at 22 in the local header and 24 in the central one. The
    // packed size and the data stay as they are, so the archive remains readable up to the size
    // checks.
    testing_support::patch_u32(bytes, testing_support::find_header(bytes, testing_support::LOCAL_HEADER, member) + 22, size);
    testing_support::patch_u32(bytes, testing_support::find_header(bytes, testing_support::CENTRAL_HEADER, member) + 24,
                               size);
}

// Renames a member in both headers (libzip refuses to write two members of one name).
void rename_member(std::string& bytes, const std::string& from, const std::string& to)
{
    // The name follows 30 fixed bytes in a local header and 46 in a central one. Both names must
    // have the same length: the length fields and the offsets stored in the archive are not
    // adjusted. Each header is found by the old name, which the other still bears until its own
    // turn.
    for (const std::string_view header : {testing_support::LOCAL_HEADER, testing_support::CENTRAL_HEADER}) {
        const std::size_t at = testing_support::find_header(bytes, header, from);
        bytes.replace(at + (header == testing_support::LOCAL_HEADER ? 30 : 46), from.size(), to);
    }
}

}  // namespace

// A package beyond what a vendor ships is refused before anything is written, in words that say
// what is wrong with the package rather than with the disk.
TEST(ExtractZip, RefusesOversizedPackagesBeforeWritingAnything)
{
    struct Case {
        std::string what;
        // A function rather than a list, so that the megabytes of a case are made only when its
        // turn comes.
        std::function<std::vector<ZipFixtureMember>()> members;
        std::function<void(std::string&)> craft;
        std::string message;
    };
    const auto nothing = [](std::string&) {};
    const std::vector<Case> cases = {
        {"one entry more than 20,000",
         [] {
             std::vector<ZipFixtureMember> members;
             // The loop includes 20,000 itself and so makes 20,001 members, the smallest count
             // that is refused. They are empty and stored, which keeps the archive small.
             for (int i = 0; i <= 20'000; ++i) members.push_back({"f/" + std::to_string(i), "", true});
             return members;
         },
         nothing, "The driver package cannot be used: it holds 20,001 entries, more than the 20,000 a driver package may hold."},
        {"a ZIP bomb: 2 MiB of zeros in 2 KiB",
         [] { return std::vector<ZipFixtureMember>{{"ok.txt", "fine"}, {"zeros.bin", std::string(2 << 20, '\0')}}; },
         nothing, "The driver package cannot be used: the entry \"zeros.bin\" would unpack 2 MiB from 2.0 KiB"},
        {"more than 4 GiB in all",
         [] {
             // Noise stays near 1,700 KiB when packed, so a declared 1.5 GiB is some 925 times as
             // much, less than the roughly 1,024 times of the zeros above. The case thus reaches
             // the limit on the total and not the one on the ratio.
             return std::vector<ZipFixtureMember>{
                 {"a.cab", noise(1700 << 10, 1)}, {"b.cab", noise(1700 << 10, 2)}, {"c.cab", noise(1700 << 10, 3)}};
         },
         [](std::string& b) {
             // Each member declares 1,536 MiB: two make 3 GiB, and the third brings the sum to 4.5
             // GiB. That is why the message names c.cab. The value still fits the 32-bit size
             // field.
             for (const std::string name : {"a.cab", "b.cab", "c.cab"}) declare_size(b, name, 1536U << 20);
         },
         "The driver package cannot be used: it would unpack to more than 4 GiB, far more than a driver package "
         "needs (the entry \"c.cab\" alone holds 1.5 GiB)."},
        {"two entries of one name",
         [] { return std::vector<ZipFixtureMember>{{"d64bit/a.inf", "1"}, {"d64bit/b.inf", "2"}}; },
         [](std::string& b) { rename_member(b, "d64bit/b.inf", "d64bit/a.inf"); },
         "the package holds two entries named \"d64bit/a.inf\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Setting setting(c.members());
        std::string bytes = testing_support::read_file(setting.archive);
        c.craft(bytes);
        testing_support::write_file(setting.archive, bytes);
        try {
            drivers::extract_zip(setting.archive, setting.dest);
            ADD_FAILURE() << "no refusal";
        } catch (const std::exception& error) {
            // Any exception type will do, as the wording is what counts here; the expected text
            // may be only a part of the message.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
        // Even harmless members such as ok.txt must be absent, which shows that the limits are
        // checked before the first write.
        EXPECT_EQ(tree(setting.dest), std::set<std::string>{"mx_driver.zip"});
        setting.expect_nothing_beside_dest();
    }
}
