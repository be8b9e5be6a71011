// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>

#include "TestSupport.h"
#include "frame/AppPaths.h"
#include "frame/Errors.h"
#include "frame/FormatSettings.h"
#include "frame/IniFile.h"

namespace nimbora {
namespace {

using test::ReadFileBytes;
using test::TTempDir;
using test::WriteFileBytes;
namespace fs = std::filesystem;

// An ini file as a German Windows system writes it: CRLF, Windows-1252 umlauts, decimal
// commas, comments, spacing around "=" and blank lines between sections.
const std::string kWindowsIni =
    "; Nimbora Einstellungen\r\n"
    "[Allgemein]\r\n"
    "Ort = M\xFCnchen\r\n"
    "Faktor=1,25\r\n"
    "\r\n"
    "[Orte]\r\n"
    "; Liste der Orte\r\n"
    "Name1=Gr\xE4"
    "fenhainichen\r\n"
    "Name2  =  Stra\xDF"
    "e  \r\n"
    "\r\n";

// Replaces only the first occurrence; the EXPECT_NE reports a fixture text that does not contain
// `from`.
std::string Replace(std::string s, const std::string& from, const std::string& to)
{
    const auto pos = s.find(from);
    EXPECT_NE(pos, std::string::npos) << from;
    return s.replace(pos, from.size(), to);
}

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    // 07777 drops the file-type bits and keeps the permission, setuid, setgid and sticky bits.
    return st.st_mode & 07777;
}

// Puts the file's time stamp far into the past, so that any rewrite shows.
void AgeFile(const std::string& path)
{
    // With a stamp from just now, a rewrite inside the file system's time resolution could leave
    // the stamp unchanged; 400 days back rules that out.
    std::filesystem::last_write_time(path,
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400));
}

// Each test gets a fresh temporary folder; `path` names nimbora.ini in it, and the file exists
// only once WriteFixture or a save has created it.
class IniFile : public ::testing::Test {
protected:
    TTempDir dir;
    std::string path = dir.File("nimbora.ini");

    std::string WriteFixture(const std::string& bytes = kWindowsIni)
    {
        WriteFileBytes(path, bytes);
        AgeFile(path);
        return path;
    }
    // The tests use this listing to show that no temporary or backup file is left beside the ini
    // file.
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            names.push_back(e.path().filename().string());
        return names;
    }
};

// Section and key names match without regard to case, and values lose the spacing around "=".
// Windows-1252 bytes come back as UTF-8, and a decimal comma is read as a float. A comment line is
// never a key. ReadSection returns names as the file spells them, and ReadSectionValues gives
// name=value without the spacing.
TEST_F(IniFile, ReadsAGermanWindowsFile)
{
    WriteFixture();
    const TVemoMemIniFile ini(path);
    EXPECT_EQ(ini.ReadString("allgemein", "ORT", ""), "München");
    EXPECT_EQ(ini.ReadString("Orte", "name2", ""), "Straße");
    EXPECT_DOUBLE_EQ(ini.ReadFloat("Allgemein", "Faktor", 0.0), 1.25);
    EXPECT_EQ(ini.ReadString("Orte", "; Liste der Orte", "fehlt"), "fehlt");
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Allgemein", "Orte"}));
    EXPECT_EQ(ini.ReadSection("orte"), (std::vector<std::string>{"Name1", "Name2"}));
    EXPECT_EQ(ini.ReadSectionValues("Orte"), (std::vector<std::string>{"Name1=Gräfenhainichen", "Name2=Straße"}));
    EXPECT_TRUE(ini.ValueExists("ALLGEMEIN", "faktor"));
    EXPECT_FALSE(ini.ValueExists("Orte", "Faktor"));
    // Text() returns the content as it was read, with its comment line and CRLF line ends.
    EXPECT_EQ(ini.Text().substr(0, 25), "; Nimbora Einstellungen\r\n");
}

// Writing values equal to those already there must leave the object unchanged; UpdateFile then
// reports success without touching the file, so both the stamp and the bytes stay the same.
TEST_F(IniFile, UnchangedFileIsNotWritten)
{
    WriteFixture();
    const auto stamp = std::filesystem::last_write_time(path);
    TVemoMemIniFile ini(path);
    ini.WriteString("Allgemein", "Ort", "München"); // the same value again
    ini.WriteFloat("Allgemein", "Faktor", 1.25);
    ini.WriteString("Orte", "Name2", "Straße"); // its line has other spacing: still the same value
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_EQ(std::filesystem::last_write_time(path), stamp);
    EXPECT_EQ(ReadFileBytes(path), kWindowsIni);
}

// Each change must touch only its own lines; everything else, including CRLF, comments, spacing
// and blank lines, stays byte for byte. A new key goes after the last key of its section, before
// the blank line. A new section is appended with the file's line end. Erasing a section also
// removes the blank line after it.
TEST_F(IniFile, ChangeRewritesOnlyItsOwnLines)
{
    struct TCase {
        const char* what;
        void (*change)(TVemoMemIniFile&);
        std::string expected;
    };
    const TCase cases[] = {
        {"changed value", [](TVemoMemIniFile& ini) { ini.WriteFloat("allgemein", "faktor", 2.5); },
         Replace(kWindowsIni, "Faktor=1,25", "Faktor=2,5")},
        {"spacing kept", [](TVemoMemIniFile& ini) { ini.WriteString("Allgemein", "Ort", "Köln"); },
         Replace(kWindowsIni, "Ort = M\xFCnchen", "Ort = K\xF6ln")},
        {"new key before the blank line", [](TVemoMemIniFile& ini) { ini.WriteInteger("Allgemein", "Anzahl", 3); },
         Replace(kWindowsIni, "Faktor=1,25\r\n", "Faktor=1,25\r\nAnzahl=3\r\n")},
        {"new section at the end", [](TVemoMemIniFile& ini) { ini.WriteBool("Neu", "Aktiv", true); },
         kWindowsIni + "[Neu]\r\nAktiv=1\r\n"},
        {"key deleted", [](TVemoMemIniFile& ini) { ini.DeleteKey("Orte", "NAME1"); },
         Replace(kWindowsIni,
                 "Name1=Gr\xE4"
                 "fenhainichen\r\n",
                 "")},
        {"section erased", [](TVemoMemIniFile& ini) { ini.EraseSection("allgemein"); },
         Replace(kWindowsIni, "[Allgemein]\r\nOrt = M\xFCnchen\r\nFaktor=1,25\r\n\r\n", "")},
    };
    // WriteFixture restores the original bytes and stamp before each case, so the cases do not
    // build on one another.
    for (const auto& c : cases) {
        WriteFixture();
        TVemoMemIniFile ini(path);
        c.change(ini);
        EXPECT_TRUE(ini.UpdateFile()) << c.what;
        EXPECT_EQ(ReadFileBytes(path), c.expected) << c.what;
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{"nimbora.ini"}) << c.what;
    }
}

// In a file with LF line ends, new lines get LF as well. A new section gets a blank line before
// it, and the file still ends without a final line end, on "v=5". Once C is gone again, the
// expected text ends on "w=4\n", and the blank line that came before C is gone too.
TEST_F(IniFile, KeepsLfLineEndsAndAMissingFinalLineEnd)
{
    WriteFixture("[A]\nx=1\n\n[B]\ny=2");
    TVemoMemIniFile ini(path);
    ini.WriteString("A", "z", "3");
    ini.WriteString("B", "w", "4");
    ini.WriteString("C", "v", "5");
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(ReadFileBytes(path), "[A]\nx=1\nz=3\n\n[B]\ny=2\nw=4\n\n[C]\nv=5");
    ini.DeleteKey("C", "v");
    ini.EraseSection("C");
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(ReadFileBytes(path), "[A]\nx=1\nz=3\n\n[B]\ny=2\nw=4\n");
}

// With no file there, Text() is empty. Sections appear in the order in which they were first
// written, a later key joins its own section, a blank line separates the sections, and LF is the
// line end. The created file must be readable and writable by its owner.
TEST_F(IniFile, NewFileGetsSections)
{
    TVemoMemIniFile ini(path);
    EXPECT_EQ(ini.Text(), "");
    ini.WriteString("Eins", "a", "1");
    ini.WriteString("Zwei", "b", "2");
    ini.WriteString("Eins", "c", "3");
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(ReadFileBytes(path), "[Eins]\na=1\nc=3\n\n[Zwei]\nb=2\n");
    EXPECT_EQ(ModeOf(path) & 0600, 0600u);
}

// A file without a BOM stays Windows-1252 while every value fits into it. A value outside that
// code page turns the whole file into UTF-8 with a BOM, converting the existing single-byte "ä" as
// well. A file with a BOM stays UTF-8 and keeps its other lines.
TEST_F(IniFile, EncodingFollowsFileAndContent)
{
    struct {
        const char* what;
        std::string before;
        std::string value;
        std::string after;
    } const cases[] = {
        {"cp1252 stays cp1252", "[O]\r\nA=1\r\n", "Gräfenhainichen",
         "[O]\r\nA=Gr\xE4"
         "fenhainichen\r\n"},
        {"outside cp1252 becomes UTF-8", "[O]\r\nA=1\r\nB=\xE4\r\n", "Łódź", "\xEF\xBB\xBF[O]\r\nA=Łódź\r\nB=ä\r\n"},
        {"UTF-8 file stays UTF-8", "\xEF\xBB\xBF[O]\r\nA=1\r\n", "x", "\xEF\xBB\xBF[O]\r\nA=x\r\n"},
        {"UTF-8 file keeps its text", "\xEF\xBB\xBF[O]\r\nA=1\r\nB=Brno-Žabovřesky\r\n", "ü",
         "\xEF\xBB\xBF[O]\r\nA=ü\r\nB=Brno-Žabovřesky\r\n"},
    };
    for (const auto& c : cases) {
        WriteFixture(c.before);
        {
            TVemoMemIniFile ini(path);
            ini.WriteString("O", "A", c.value);
            ASSERT_TRUE(ini.UpdateFile()) << c.what;
        }
        EXPECT_EQ(ReadFileBytes(path), c.after) << c.what;
        const TVemoMemIniFile again(path);
        EXPECT_EQ(again.ReadString("O", "A", ""), c.value) << c.what;
    }
}

// Spaces and tabs around brackets, names and values are trimmed, while the double space inside the
// value is kept. Matching without case also covers Ä/ä and Ü/ü. A line starting with ";" is a
// comment. "=leer" is a key with an empty name, and a line without "=" is no key, so the section
// lists two names.
TEST_F(IniFile, TrimsNamesAndValuesAndComparesLettersWithoutCase)
{
    WriteFixture("  [ \xC4rger ]  \r\n  Schl\xFCssel  =  Wert mit  Leerzeichen \t\r\n;k=v\r\n=leer\r\nohne Gleich\r\n");
    TVemoMemIniFile ini(path);
    EXPECT_EQ(ini.ReadString("ärger", "SCHLÜSSEL", ""), "Wert mit  Leerzeichen");
    EXPECT_EQ(ini.ReadString("ÄRGER", "", "x"), "leer");
    EXPECT_EQ(ini.ReadSection("Ärger"), (std::vector<std::string>{"Schlüssel", ""}));
    EXPECT_FALSE(ini.ValueExists("Ärger", ";k"));
    // Writing the key in other letter case updates the existing entry instead of adding a third
    // one.
    ini.WriteString("ärger", "schlüssel", "neu");
    EXPECT_EQ(ini.ReadSection("Ärger").size(), 2u);
}

// ReadInteger accepts decimals with one sign, and hex with "$", "0x" or "0X". Hex is read as a
// 32-bit pattern, so "$FFFFFFFF" gives -1. "2147483648" is out of range and gives the default,
// like every other text in the list that ends in -9.
TEST_F(IniFile, TypedValues)
{
    struct {
        const char* stored;
        int asInt;
    } const ints[] = {{"42", 42},         {"-17", -17}, {"+5", 5},         {"$1F", 31},
                      {"0x10", 16},       {"0X1f", 31}, {"$FFFFFFFF", -1}, {"2147483647", 2147483647},
                      {"2147483648", -9}, {"1,5", -9},  {"abc", -9},       {"", -9},
                      {"0x", -9},         {"$", -9},    {"1 2", -9}};
    TVemoMemIniFile ini(path);
    for (const auto& c : ints) {
        ini.WriteString("I", "v", c.stored);
        EXPECT_EQ(ini.ReadInteger("I", "v", -9), c.asInt) << c.stored;
    }
    EXPECT_EQ(ini.ReadInteger("I", "fehlt", 7), 7);

    struct {
        const char* stored;
        bool def;
        bool value;
    } const bools[] = {{"", true, true},    {"", false, false},    {"wahr", false, true}, {"x", false, true},
                       {"Ja", false, true}, {"nein", true, false}, {"0", true, false},    {"true", false, true}};
    // An empty value gives the default. Among these texts only "nein" and "0" read as false; every
    // other non-empty one reads as true.
    for (const auto& c : bools) {
        ini.WriteString("B", "v", c.stored);
        EXPECT_EQ(ini.ReadBool("B", "v", c.def), c.value) << c.stored;
    }
    EXPECT_TRUE(ini.ReadBool("B", "fehlt", true));
    EXPECT_FALSE(ini.ReadBool("B", "fehlt", false));
    // WriteBool stores "0" or "1".
    ini.WriteBool("B", "w", false);
    EXPECT_EQ(ini.ReadString("B", "w", ""), "0");

    struct {
        const char* stored;
        double value;
    } const floats[] = {{"1,5", 1.5},      {"-0,25", -0.25},  {"1E20", 1e20}, {"1.5", 1.5} /* as written under en_US */,
                        {"1.000,5", -1.0}, {"1,000.5", -1.0}, {"abc", -1.0},  {"", -1.0}};
    // Both a decimal comma and a decimal point are accepted, but a value with a thousands
    // separator in either style, text, or nothing gives the default.
    for (const auto& c : floats) {
        ini.WriteString("F", "v", c.stored);
        EXPECT_DOUBLE_EQ(ini.ReadFloat("F", "v", -1.0), c.value) << c.stored;
    }
    // Floats keep their decimal comma whatever the user's format is.
    const TScopedUserFormat english(TFormatSettings::EnglishUS());
    // The user format is English here, yet WriteFloat still stores a decimal comma and ReadFloat
    // reads it back.
    ini.WriteFloat("F", "w", 1234.5);
    EXPECT_EQ(ini.ReadString("F", "w", ""), "1234,5");
    EXPECT_DOUBLE_EQ(ini.ReadFloat("F", "w", 0.0), 1234.5);
    // The scope is still in force, which shows the comma was written while the process format used
    // ".".
    EXPECT_EQ(UserFormat().DecimalSeparator, ".");
}

// One surrounding pair of the quote character is removed, and a doubled quote inside becomes a
// single one. A value with an unmatched opening quote comes back unchanged.
TEST_F(IniFile, QuotedStrings)
{
    struct {
        const char* stored;
        const char* read;
    } const cases[] = {{"\"\"", ""},   {"\"abc\"", "abc"}, {"\"a\"\"b\"", "a\"b"},
                       {"abc", "abc"}, {"\"abc", "\"abc"}, {"  \"x y\"  ", "x y"}};
    TVemoMemIniFile ini(path);
    for (const auto& c : cases) {
        ini.WriteString("Q", "v", c.stored);
        // What a file holds is trimmed on reading; the in-memory value is as written.
        ini.SetText(ini.Text());
        // SetText(Text()) parses the text again as if it had been loaded from a file, so the
        // trimming described above applies.
        EXPECT_EQ(ini.ReadStringQuoted("Q", "v", "", '"'), c.read) << c.stored;
    }
    // WriteStringQuoted followed by ReadStringQuoted must give the value back unchanged, including
    // an empty value, a leading space, embedded quotes and a lone apostrophe.
    for (const std::string value : {"", " Leerzeichen vorn", "mit \"Anführung\"", "'"}) {
        ini.WriteStringQuoted("Q", "w", value, '"');
        ini.SetText(ini.Text());
        EXPECT_EQ(ini.ReadStringQuoted("Q", "w", "?", '"'), value);
    }
    ini.WriteStringQuoted("Q", "s", "it's", '\'');
    // With "'" as the quote character, the apostrophe inside the value is doubled.
    EXPECT_EQ(ini.ReadString("Q", "s", ""), "'it''s'");
    EXPECT_EQ(ini.ReadStringQuoted("Q", "fehlt", "def", '"'), "def");
}

// SetText replaces the whole content; whitespace-only text leaves the object with empty text and
// no sections.
TEST_F(IniFile, SetText)
{
    TVemoMemIniFile ini(path);
    ini.SetText("[S]\r\nk=v\r\n");
    EXPECT_EQ(ini.ReadString("S", "k", ""), "v");
    ini.WriteString("S", "l", "w");
    EXPECT_EQ(ini.Text(), "[S]\r\nk=v\r\nl=w\r\n");
    ini.SetText(" \r\n\t");
    EXPECT_EQ(ini.Text(), "");
    EXPECT_FALSE(ini.SectionExists("S"));
}

// Binary bytes, NULs, a 3 MiB line, a cut-off section header, a cut-off line, invalid UTF-8 after
// a BOM, or a lone BOM: none of these may be lost. Opening such a file and saving it without
// changes leaves its bytes as they are. After a section is added, the new value must read back.
TEST_F(IniFile, BadInputNeverLosesWhatWasThere)
{
    std::string binary;
    for (int i = 0; i < 3; ++i)
        for (int b = 0; b < 256; ++b)
            binary += static_cast<char>(b);
    const std::string longLine = "[L]\r\nk=" + std::string(3 << 20, 'x') + "\r\n";
    const std::string cases[] = {
        binary,          std::string("[N]\r\nk=a\0b\r\n\0\0\0", 14),  longLine,       "[Abgeschnit",
        "[T]\r\nk=Stra", "\xEF\xBB\xBF[U]\r\nk=\xC3\x28 \xFF ok\r\n", "\xEF\xBB\xBF",
    };
    for (const auto& bytes : cases) {
        WriteFixture(bytes);
        {
            TVemoMemIniFile ini(path);
            ASSERT_TRUE(ini.UpdateFile());
            ASSERT_EQ(ReadFileBytes(path), bytes) << "unchanged file must not be rewritten";
            ini.WriteString("Zusatz", "neu", "1");
            ASSERT_TRUE(ini.UpdateFile());
        }
        const std::string after = ReadFileBytes(path);
        // The old bytes are compared as a prefix only for files that do not start with a UTF-8
        // BOM.
        if (bytes.rfind("\xEF\xBB\xBF", 0) != 0) {
            EXPECT_EQ(after.substr(0, bytes.size()), bytes);
        }
        const TVemoMemIniFile again(path);
        EXPECT_EQ(again.ReadString("Zusatz", "neu", ""), "1");
    }
    WriteFixture(longLine);
    const TVemoMemIniFile big(path);
    // The whole 3 MiB value is returned, not a cut-off part.
    EXPECT_EQ(big.ReadString("L", "k", "").size(), 3u << 20);
    WriteFixture("\xEF\xBB\xBF[U]\r\nk=\xC3\x28 \xFF ok\r\n");
    const TVemoMemIniFile invalid(path);
    // The test expects the bytes of the broken sequence to be read one by one as single-byte
    // characters: 0xC3 gives "Ã" and 0xFF gives "ÿ".
    EXPECT_EQ(invalid.ReadString("U", "k", ""), "Ã( ÿ ok");
    WriteFixture(std::string("[N]\r\nk=a\0b\r\n", 12));
    // A NUL inside a value is kept as part of the value.
    EXPECT_EQ(TVemoMemIniFile(path).ReadString("N", "k", ""), std::string("a\0b", 3));
}

TEST_F(IniFile, MissingOrUnreadableFileIsEmpty)
{
    // A missing file, a folder and an empty name each give an empty object; the constructor does
    // not throw.
    EXPECT_EQ(TVemoMemIniFile(dir.File("fehlt.ini")).Text(), "");
    EXPECT_EQ(TVemoMemIniFile(dir.Path().string()).Text(), "");
    EXPECT_EQ(TVemoMemIniFile("").Text(), "");
}

// A rewrite must keep the file's own mode, 0640, and not fall back to a default.
TEST_F(IniFile, KeepsPermissions)
{
    WriteFixture();
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    TVemoMemIniFile ini(path);
    ini.WriteString("Allgemein", "Ort", "Bonn");
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(ModeOf(path), 0640u);
}

TEST_F(IniFile, FailedWriteLeavesTheOldFile)
{
    WriteFixture();
    TVemoMemIniFile ini(path);
    ini.WriteString("Gross", "k", std::string(1 << 20, 'x'));
    // A file size limit makes the write fail half-way, for root as well.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The failed save must throw EFileError and leave the old bytes and no stray file behind, as
    // the checks after the limit is restored show.
    EXPECT_THROW(ini.UpdateFile(), EFileError);
    // The limit and the handler are put back so that later writes in this process are not cut off.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(ReadFileBytes(path), kWindowsIni);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"nimbora.ini"});
}

// The file is saved under the name it was read from: a "cleaned" name would be another file,
// perhaps one that belongs to something else.
TEST_F(IniFile, IsSavedUnderItsOwnName)
{
    // A decoy: if an odd name were changed into a "cleaned" one, the save could land on this file.
    WriteFileBytes(dir.File("x_y.ini"), "fremd");
    for (const char* name : {"x:y.ini", "con.ini", "a?b*c.ini", " blank.ini."}) {
        SCOPED_TRACE(name);
        WriteFileBytes(dir.File(name), "[S]\nk=alt\n");
        TVemoMemIniFile ini(dir.File(name));
        ini.WriteString("S", "k", "neu");
        ASSERT_TRUE(ini.UpdateFile());
        EXPECT_EQ(ini.FileName(), dir.File(name));
        EXPECT_EQ(ReadFileBytes(dir.File(name)), "[S]\nk=neu\n");
    }
    EXPECT_EQ(ReadFileBytes(dir.File("x_y.ini")), "fremd");
    // Five entries: the decoy and the four odd names, since nimbora.ini is never created in this
    // test.
    EXPECT_EQ(FolderEntries().size(), 5u);
}

// A caller that tells the user itself gets the cause as an error.
TEST_F(IniFile, UpdateFileOrRaiseNamesTheFileAndTheCause)
{
    // The file is made read-only, and a folder is made to stand where an ini file is to go. Each
    // case must throw EFileError whose text contains the expected cause, mostly together with the
    // file's name. At the end, the read-only file must still hold its original bytes.
    WriteFixture();
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    fs::create_directory(dir.File("ordner.ini"));
    const struct {
        std::string file;
        std::string cause;
    } cases[] = {
        {"", "Die Datei hat keinen Namen"},
        {"/proc/nimbora-test.ini", "/proc/nimbora-test.ini: Das Verzeichnis der Datei ist schreibgeschützt!"},
        {path, path + ": Die Datei ist schreibgeschützt."},
        {dir.File("ordner.ini"), dir.File("ordner.ini") + "\" kann nicht ersetzt werden: ist ein Verzeichnis"},
        {dir.File("fehlt/a.ini"), "Datei oder Verzeichnis nicht vorhanden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TVemoMemIniFile ini(c.file);
        ini.WriteString("S", "k", "v");
        try {
            ini.UpdateFileOrRaise();
            ADD_FAILURE() << "saved";
        } catch (const EFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(ReadFileBytes(path), kWindowsIni);
}

// UpdateFile reports a refusal instead of throwing: kind Refused, with a text that joins the path
// and the cause with CRLF.
TEST_F(IniFile, NoNameAndReadOnlyFolderAreRefused)
{
    TVemoMemIniFile noName("");
    noName.WriteString("S", "k", "v");
    const TVemoMemIniFile::TWriteOutcome unnamed = noName.UpdateFile();
    EXPECT_EQ(unnamed.kind, TVemoMemIniFile::TWriteOutcome::Refused);
    EXPECT_EQ(unnamed.sText, "Die Datei hat keinen Namen und kann daher nicht geschrieben werden!");
    TVemoMemIniFile inProc("/proc/nimbora-test.ini");
    inProc.WriteString("S", "k", "v");
    const TVemoMemIniFile::TWriteOutcome proc = inProc.UpdateFile();
    EXPECT_EQ(proc.kind, TVemoMemIniFile::TWriteOutcome::Refused);
    EXPECT_EQ(proc.sText, "/proc/nimbora-test.ini:\r\nDas Verzeichnis der Datei ist schreibgeschützt!");
}

// A chk.tmp already in the folder must not make the folder count as read-only or be overwritten;
// RemoveWriteProbeLeftover then deletes it.
TEST_F(IniFile, StrayProbeFileDoesNotMakeTheFolderReadOnlyAndGoesAtTheNextStart)
{
    WriteFileBytes(dir.File("chk.tmp"), "alt");
    TVemoMemIniFile ini(path);
    ini.WriteString("S", "k", "v");
    EXPECT_TRUE(ini.UpdateFile());
    EXPECT_EQ(ReadFileBytes(dir.File("chk.tmp")), "alt");

    RemoveWriteProbeLeftover(dir.Path().string());
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"nimbora.ini"});
}

// A write-protected file is left alone with the question for the user; written over only when the
// caller says so, and protected again afterwards.
TEST_F(IniFile, AReadOnlyFileIsWrittenOnlyWhenTheCallerSaysSo)
{
    // UpdateFile stops at a write-protected file with the outcome ReadOnly and this question,
    // leaving the bytes as they were. Only UpdateFileOverReadOnly writes, and afterwards the mode
    // is 0444 again.
    const std::string question =
        path + ":\r\nDie Datei ist schreibgeschützt. Soll der Schreibschutz zum Schreiben entfernt werden?";
    WriteFixture();
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    TVemoMemIniFile ini(path);
    ini.WriteString("Allgemein", "Ort", "Bonn");
    const TVemoMemIniFile::TWriteOutcome asked = ini.UpdateFile();
    EXPECT_EQ(asked.kind, TVemoMemIniFile::TWriteOutcome::ReadOnly);
    EXPECT_EQ(asked.sText, question);
    EXPECT_EQ(ReadFileBytes(path), kWindowsIni);
    EXPECT_TRUE(ini.UpdateFileOverReadOnly());
    EXPECT_EQ(ReadFileBytes(path), Replace(kWindowsIni, "M\xFCnchen", "Bonn"));
    EXPECT_EQ(ModeOf(path), 0444u);
}

TEST_F(IniFile, SaveAsTemplateWritesIntoTheTemplateFolder)
{
    // The template folder lies below the application main path, so that path is pointed at the
    // temporary folder. It is cleared again before the checks so that it does not carry over into
    // other tests.
    SetApplMainPath(dir.Path().string());
    WriteFixture();
    {
        TVemoMemIniFile ini(path);
        ini.SaveAsTemplate();
        EXPECT_EQ(ini.FileName(), dir.File("Template/nimbora.ini"));
    }
    SetApplMainPath("");
    EXPECT_EQ(ReadFileBytes(dir.File("Template/nimbora.ini")), kWindowsIni);
}

} // namespace
} // namespace nimbora
