// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <pwd.h>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

#include "TestSupport.h"
#include "frame/DateTimeUtils.h"
#include "frame/Errors.h"
#include "frame/FormatSettings.h"
#include "frame/StringUtils.h"
#include "frame/TextEncoding.h"
#include "frame/ValueStore.h"

namespace nimbora {
namespace {

using test::TScopedEnv;

using namespace std::string_literals;
using test::ReadFileBytes;
using test::TTempDir;
using test::WriteFileBytes;

// Key paths are written with a leading and a trailing backslash; other tests show that the store
// also accepts them without either.
const std::string kAppKey = "\\Software\\Vemo\\Nimbora\\";
const std::string kMainKey = "\\Software\\Vemo\\Nimbora\\DlgMain\\";

// Substring test for checking single lines in the saved file without depending on the order of
// everything around them.
bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Sorted because directory_iterator yields entries in no fixed order, so vectors of names can be
// compared directly.
std::vector<std::string> FilesIn(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A file's inode tells whether the store rewrote it in place, or whether it was replaced or never
// touched: an unchanged inode means the same file still stands at the path.
ino_t InodeOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    return st.st_ino;
}

// Each test gets a fresh temporary folder, so no state from one test's file reaches another.
class ValueStore : public ::testing::Test {
protected:
    TTempDir dir;
    // Below folders that do not exist yet: the first save creates them.
    std::string path = dir.File("config/nimbora/nimbora.reg");
};

// Every value type written, saved, and read back by a fresh object from the file.
TEST_F(ValueStore, EveryTypeRoundTripsThroughTheFile)
{
    // The s-suffix keeps the leading zero byte in the string; with the 200 filler bytes the value
    // is 204 bytes long, well beyond a few hex pairs.
    const std::string binary = "\x00\x01\xFF\x7F"s + std::string(200, 'x');
    // Entries with non-ASCII letters, quotes and a backslash, each of which has to survive
    // escaping and the list encoding.
    const std::vector<std::string> list{"München", "Straße \"1\"", "C:\\Daten"};
    // Milliseconds are included so that the round trip must keep the exact fractional day, not
    // just whole seconds.
    const TDateTime when = EncodeDateTime(2026, 12, 12, 11, 35, 8, 250);
    {
        // The inner block ends this object before the file is read, so what is checked below comes
        // from disk only.
        TSelfReg reg(path);
        // The second argument true creates the key, and its parents, when they are missing.
        ASSERT_TRUE(reg.SetCurrent(kMainKey, true));
        EXPECT_TRUE(reg.SetKey("Text", "Gräfenhainichen \\ \"x\""));
        EXPECT_TRUE(reg.SetKey("Leer", ""));
        EXPECT_TRUE(reg.SetKey("Top", std::int32_t{-42}));
        // The most negative int32 checks that the dword round trip keeps the sign bit without
        // overflow.
        EXPECT_TRUE(reg.SetKey("Min", std::numeric_limits<std::int32_t>::min()));
        EXPECT_TRUE(reg.SetKey("updater", true));
        EXPECT_TRUE(reg.SetKey("Aus", false));
        EXPECT_TRUE(reg.SetKeyL("Farbe", 0xFFFFFFFEu));
        EXPECT_TRUE(reg.SetKey("Faktor", 1.0 / 3.0));
        // A tiny negative double near the bottom of the range, which a decimal text form could
        // round.
        EXPECT_TRUE(reg.SetKey("Klein", -1e-300));
        EXPECT_TRUE(reg.SetDateTime("Zeit", when));
        EXPECT_TRUE(reg.SetKeyB("Daten", binary.data(), static_cast<std::int32_t>(binary.size())));
        EXPECT_TRUE(reg.SetKey("oldsearches", list));
        EXPECT_TRUE(reg.SetExpModus(true));
        EXPECT_TRUE(reg.Flush());
    }
    // The file is written with LF line endings and starts with the editor's version line, a blank
    // line, then a bracketed key under HKEY_CURRENT_USER without the path's outer backslashes.
    const std::string text = ReadFileBytes(path);
    EXPECT_TRUE(
        text.starts_with("Windows Registry Editor Version 5.00\n\n"
                         "[HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora\\DlgMain]\n"))
        << text;
    // -42 as a two's-complement 32-bit value is 0xFFFFFFD6, written as eight lower-case hex
    // digits.
    EXPECT_TRUE(Contains(text, "\"Top\"=dword:ffffffd6\n")) << text;
    // A Boolean is stored as a dword of 1 (and false as 0), which is why the int32 getter can read
    // it too.
    EXPECT_TRUE(Contains(text, "\"updater\"=dword:00000001\n")) << text;
    EXPECT_TRUE(Contains(text, "\"Farbe\"=hex:fe,ff,ff,ff,00,00,00,00\n")) << text;
    EXPECT_TRUE(Contains(text, "\"Faktor\"=hex:55,55,55,55,55,55,d5,3f\n")) << text;
    // Inside a quoted value, backslash and double quote are each escaped with a backslash; umlauts
    // stay as UTF-8 bytes.
    EXPECT_TRUE(Contains(text, "\"Text\"=\"Gräfenhainichen \\\\ \\\"x\\\"\"\n")) << text;

    // A fresh object has nothing in memory, so every value below is parsed from the file.
    TSelfReg reg(path);
    ASSERT_TRUE(reg.SetCurrent(kMainKey, false));
    EXPECT_EQ(reg.GetKey("Text", "-"), "Gräfenhainichen \\ \"x\"");
    EXPECT_EQ(reg.GetKey("Leer", "-"), "");
    EXPECT_EQ(reg.GetKey("Top", 0), -42);
    EXPECT_EQ(reg.GetKey("Min", 0), std::numeric_limits<std::int32_t>::min());
    EXPECT_TRUE(reg.GetKey("updater", false));
    EXPECT_FALSE(reg.GetKey("Aus", true));
    EXPECT_EQ(reg.GetKeyL("Farbe", 0), 0xFFFFFFFEu);
    // Exact equality, not EXPECT_NEAR: the double is stored as its raw bytes, so no precision may
    // be lost.
    EXPECT_EQ(reg.GetKey("Faktor", 0.0), 1.0 / 3.0);
    EXPECT_EQ(reg.GetKey("Klein", 0.0), -1e-300);
    EXPECT_EQ(reg.GetDateTime("Zeit", 0.0), when);
    // The buffer is sized to the stored value, so GetKeyB returns the full length.
    std::string back(binary.size(), '\0');
    EXPECT_EQ(reg.GetKeyB("Daten", back.data(), static_cast<std::int32_t>(back.size())),
              static_cast<std::int32_t>(binary.size()));
    EXPECT_EQ(back, binary);
    std::vector<std::string> listBack;
    EXPECT_TRUE(reg.GetKey("oldsearches", listBack));
    EXPECT_EQ(listBack, list);
    EXPECT_TRUE(reg.GetExpModus());
}

// A file as the registry editor on Windows exports it: UTF-16LE with byte-order mark, CR LF.
TEST_F(ValueStore, ReadsAFileExportedOnWindows)
{
    // CR LF endings, hex(2) and hex(7) types, and a hex list continued with a trailing backslash
    // and an indented next line.
    const std::string text =
        "Windows Registry Editor Version 5.00\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora]\r\n"
        "\"AppInit\"=\"01.02.2025 08:00:00\"\r\n"
        "\"cl_PanelBG\"=dword:00f0f0f0\r\n"
        "\"Pfad\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,00,00\r\n"
        "\r\n"
        "[HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora\\KOSTRAOSM]\r\n"
        "\"oldsearches\"=\"München;Köln\"\r\n"
        "\"Exp_Modus\"=dword:00000001\r\n"
        "\"Verlauf\"=hex(7):61,00,00,00,00,00,62,00,00,00,00,00,63,00,00,00,00,00,\\\r\n"
        "  64,00,00,00,00,00\r\n"
        "\r\n";
    // The fixture's folders do not exist yet; only the store creates them itself on saving.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The FF FE byte-order mark and the UTF-16LE body are what the store must detect and convert
    // before parsing.
    WriteFileBytes(path, "\xFF\xFE"s + Utf8ToUtf16LE(text));

    TSelfReg reg(path);
    ASSERT_TRUE(reg.SetCurrent(kAppKey, false));
    EXPECT_EQ(reg.GetKey("AppInit", ""), "01.02.2025 08:00:00");
    // A dword is read by the int32 getter as its plain value, here 0xf0f0f0.
    EXPECT_EQ(reg.GetKey("cl_PanelBG", 0), 0xf0f0f0);
    // No getter reads hex(2), yet the type is still reported.
    EXPECT_EQ(reg.GetKeyTyp("Pfad"), rdExpandString);
    // The key path without the leading backslash names the same key.
    ASSERT_TRUE(reg.SetCurrent("Software\\Vemo\\Nimbora\\KOSTRAOSM", false));
    EXPECT_EQ(reg.GetKey("oldsearches", ""), "München;Köln");
    EXPECT_TRUE(reg.GetExpModus());
    std::vector<std::string> list;
    // The continued hex line is joined before decoding, and the four pieces come back in order.
    EXPECT_TRUE(reg.GetKey("Verlauf", list));
    EXPECT_EQ(list, (std::vector<std::string>{"a", "b", "c", "d"}));

    // Saved in our own encoding; the value of a type the store does not use comes back unchanged.
    ASSERT_TRUE(reg.SetCurrent(kAppKey, false));
    // A change marks the store as modified, so the Flush below really writes the file.
    EXPECT_TRUE(reg.SetKey("AppChange", "02.02.2025"));
    EXPECT_TRUE(reg.Flush());
    // The unread hex(2) value is written back byte for byte, now in the store's own LF format.
    EXPECT_TRUE(Contains(ReadFileBytes(path), "\"Pfad\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,00,00\n"));
    TSelfReg again(path);
    ASSERT_TRUE(again.SetCurrent(kAppKey, false));
    EXPECT_EQ(again.GetKeyTyp("Pfad"), rdExpandString);
    EXPECT_EQ(again.GetKey("cl_PanelBG", 0), 0xf0f0f0);
}

// Stored values of each kind against each getter: only the getter's own type is read, every
// other answers the default, as a missing value does.
TEST_F(ValueStore, AValueOfAnotherTypeReadsAsTheDefault)
{
    // Written in the store's own format with LF endings, one value of each stored kind under
    // kAppKey.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    WriteFileBytes(path,
                   "Windows Registry Editor Version 5.00\n\n"
                   "[HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora]\n"
                   "\"sz\"=\"7\"\n"
                   "\"expand\"=hex(2):37,00,00,00\n"
                   "\"dword\"=dword:00000007\n"
                   "\"shortdword\"=hex(4):07,00\n"
                   "\"bigendian\"=hex(5):00,00,00,07\n"
                   "\"bin8\"=hex:07,00,00,00,00,00,1c,40\n"
                   "\"bin3\"=hex:07,00,00\n"
                   "\"multi\"=hex(7):37,00,00,00,00,00\n"
                   "\"qword\"=hex(b):07,00,00,00,00,00,00,00\n");
    TSelfReg reg(path);
    ASSERT_TRUE(reg.SetCurrent(kAppKey, false));

    // Which getters read which stored value: text, int32, Boolean, uint32, double, date-time,
    // binary, list.
    struct TCase {
        const char* name;
        // One flag per getter: true when that getter reads the value instead of answering its
        // default.
        bool text, integer, boolean, uint32, dbl, datetime, binary, list;
    };
    const TCase cases[] = {
        {"sz", true, false, false, false, false, false, false, false},
        {"expand", false, false, false, false, false, false, false, false},
        {"dword", false, true, true, false, false, false, false, false},
        {"shortdword", false, false, false, false, false, false, false, false},
        {"bigendian", false, false, false, false, false, false, false, false},
        {"bin8", false, false, false, true, true, true, true, false},
        {"bin3", false, false, false, false, false, false, true, false},
        {"multi", false, false, false, false, false, false, false, true},
        {"qword", false, false, false, false, false, false, false, false},
        {"missing", false, false, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The text getter reads only the plain quoted value; hex(2) expand strings answer the
        // default.
        EXPECT_EQ(reg.GetKey(c.name, "def") != "def", c.text);
        EXPECT_EQ(reg.GetKey(c.name, std::int32_t{-1}) != -1, c.integer);
        // With default false, only the dword reads as true, because 7 is non-zero.
        EXPECT_EQ(reg.GetKey(c.name, false), c.boolean);
        // With default true every case answers true: either the dword's non-zero value or the
        // default itself.
        EXPECT_EQ(reg.GetKey(c.name, true), true);
        // The uint32 getter reads only an 8-byte binary value; the 3-byte one and the dword give
        // the default.
        EXPECT_EQ(reg.GetKeyL(c.name, 99u) != 99u, c.uint32);
        EXPECT_EQ(reg.GetKey(c.name, -1.5) != -1.5, c.dbl);
        // Date-times share the 8-byte binary form with doubles, so bin8 is read here too.
        EXPECT_EQ(reg.GetDateTime(c.name, -2.5) != -2.5, c.datetime);
        // With a null buffer and length 0, GetKeyB returns the stored length, so any non-zero
        // answer means a binary value was found.
        EXPECT_EQ(reg.GetKeyB(c.name, nullptr, 0) != 0, c.binary);
        // The list getter appends; "multi" holds one piece, so a successful read gives two entries
        // and a failed one leaves just "kept".
        std::vector<std::string> list{"kept"};
        EXPECT_EQ(reg.GetKey(c.name, list), c.list);
        EXPECT_EQ(list.size(), c.list ? 2u : 1u);
    }
    EXPECT_EQ(reg.GetKey("dword", 0), 7);
    // The uint32 getter takes the low four bytes of bin8, 07,00,00,00, as little-endian 7.
    EXPECT_EQ(reg.GetKeyL("bin8", 0), 7u);
    // The same eight bytes read little-endian as a double: the last byte 40 is the highest, the
    // first byte 07 the lowest.
    EXPECT_EQ(reg.GetKey("bin8", 0.0), std::bit_cast<double>(0x401c000000000007ull));
    EXPECT_EQ(reg.GetKeyTyp("sz"), rdString);
    EXPECT_EQ(reg.GetKeyTyp("dword"), rdInteger);
    EXPECT_EQ(reg.GetKeyTyp("bin3"), rdBinary);
    EXPECT_EQ(reg.GetKeyTyp("multi"), rdMultiString);
    // hex(b) is a type the store does not map, so it reports rdUnknown, as for a missing name.
    EXPECT_EQ(reg.GetKeyTyp("qword"), rdUnknown);
    EXPECT_EQ(reg.GetKeyTyp("missing"), rdUnknown);

    // A key that does not exist: every get answers its default.
    ASSERT_TRUE(reg.SetCurrent(kMainKey, true));
    EXPECT_EQ(reg.GetKey("sz", "def"), "def");
    EXPECT_EQ(reg.GetKey("dword", std::int32_t{5}), 5);
    EXPECT_FALSE(reg.GetExpModus());
}

TEST_F(ValueStore, SetWithAnEmptyNameWritesNothing)
{
    TSelfReg reg(path);
    ASSERT_TRUE(reg.SetCurrent(kAppKey, true));
    const char bytes[] = "ab";
    const std::vector<std::string> list{"a"};
    EXPECT_TRUE(reg.SetKey("", "x"));
    EXPECT_TRUE(reg.SetKey("", std::string("x")));
    EXPECT_TRUE(reg.SetKey("", std::int32_t{1}));
    EXPECT_TRUE(reg.SetKey("", true));
    EXPECT_TRUE(reg.SetKey("", 1.5));
    EXPECT_TRUE(reg.SetKeyL("", 1u));
    EXPECT_TRUE(reg.SetDateTime("", 1.0));
    EXPECT_TRUE(reg.SetKeyB("", bytes, 2));
    EXPECT_TRUE(reg.SetKeyB("", nullptr, -1));
    EXPECT_TRUE(reg.SetKey("", list));
    // GetCurrentValues clears the vector first, so the stale entry goes, and it returns the count.
    std::vector<std::string> names{"stale"};
    EXPECT_EQ(reg.GetCurrentValues(names), 0);
    EXPECT_TRUE(names.empty());
    // A name that no line of the file could hold is refused.
    EXPECT_FALSE(reg.SetKey("zwei\nZeilen", "x"));
    // The failed SetCurrent keeps the previous current key, as the next line shows.
    EXPECT_FALSE(reg.SetCurrent("\\Software\\Vemo\\zwei\nZeilen", true));
    EXPECT_EQ(reg.Get_Current(), kAppKey);
}

TEST_F(ValueStore, GetKeyBFollowsTheLengthRules)
{
    TSelfReg reg(path);
    ASSERT_TRUE(reg.SetCurrent(kAppKey, true));
    const char five[] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(reg.SetKeyB("fuenf", five, 5));
    ASSERT_TRUE(reg.SetKey("text", "abc"));

    // Null buffer with length 0 or -1 asks only for the stored size.
    EXPECT_EQ(reg.GetKeyB("fuenf", nullptr, 0), 5);
    EXPECT_EQ(reg.GetKeyB("fuenf", nullptr, -1), 5);
    char buffer[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    // A shorter buffer gets just that many bytes, and the count copied is returned; the rest of
    // the buffer stays untouched.
    EXPECT_EQ(reg.GetKeyB("fuenf", buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 8), std::string("\x01\x02\x03\x09\x09\x09\x09\x09", 8));
    // A longer buffer receives the five bytes and the return is 5; bytes after them keep their old
    // 9s.
    EXPECT_EQ(reg.GetKeyB("fuenf", buffer, 8), 5);
    EXPECT_EQ(std::string(buffer, 8), std::string("\x01\x02\x03\x04\x05\x09\x09\x09", 8));
    EXPECT_EQ(reg.GetKeyB("fehlt", buffer, 8), 0);
    // A text value gives 0, like a missing one, whether or not a buffer is given.
    EXPECT_EQ(reg.GetKeyB("text", buffer, 8), 0);
    EXPECT_EQ(reg.GetKeyB("text", nullptr, 0), 0);

    // A null buffer with length 0 stores an empty binary value: the type is set and the read
    // length is 0.
    ASSERT_TRUE(reg.SetKeyB("null", nullptr, 0));
    EXPECT_EQ(reg.GetKeyTyp("null"), rdBinary);
    EXPECT_EQ(reg.GetKeyB("null", buffer, 8), 0);

    // Wrong use raises with the operation's name and changes nothing.
    const auto raised = [](const auto& call) {
        try {
            call();
        } catch (const Exception& e) {
            return std::string(e.what());
        }
        return std::string("<nichts>");
    };
    // A null buffer with a positive length is a usage error, unlike the size query with 0 or -1.
    EXPECT_EQ(raised([&] { reg.GetKeyB("fuenf", nullptr, 4); }), "TSelfReg.GetKeyB: Puffer fehlt");
    // The message includes the negative length itself.
    EXPECT_EQ(raised([&] { reg.SetKeyB("fuenf", five, -1); }), "TSelfReg.SetKeyB: negative Länge -1");
    EXPECT_EQ(raised([&] { reg.SetKeyB("fuenf", nullptr, 2); }), "TSelfReg.SetKeyB: Puffer fehlt");
    // After the three raises the value is still five bytes long.
    EXPECT_EQ(reg.GetKeyB("fuenf", nullptr, 0), 5);
}

TEST_F(ValueStore, MultiStringsSkipEmptyPiecesAndAppend)
{
    {
        TSelfReg reg(path);
        ASSERT_TRUE(reg.SetCurrent(kAppKey, true));
        // Empty pieces are dropped on writing; the file line below holds "a" and "b" and a final
        // terminator.
        ASSERT_TRUE(reg.SetKey("liste", std::vector<std::string>{"a", "", "b", ""}));
        // An empty list still writes a value, consisting only of the terminator.
        ASSERT_TRUE(reg.SetKey("leer", std::vector<std::string>{}));
    }
    const std::string text = ReadFileBytes(path);
    EXPECT_TRUE(Contains(text, "\"liste\"=hex(7):61,00,00,00,00,00,62,00,00,00,00,00,00,00\n")) << text;
    EXPECT_TRUE(Contains(text, "\"leer\"=hex(7):00,00\n")) << text;

    TSelfReg reg(path);
    ASSERT_TRUE(reg.SetCurrent(kAppKey, false));
    // The getter appends to what the vector already holds rather than replacing it.
    std::vector<std::string> list{"vorher"};
    EXPECT_TRUE(reg.GetKey("liste", list));
    EXPECT_EQ(list, (std::vector<std::string>{"vorher", "a", "b"}));
    // An empty stored list returns true and appends nothing, so the size stays 3.
    EXPECT_TRUE(reg.GetKey("leer", list));
    EXPECT_EQ(list.size(), 3u);
}

TEST_F(ValueStore, KeysValuesAndTheRootChoice)
{
    TSelfReg reg(path);
    // A new object has no current key, and its root is the current user.
    EXPECT_EQ(reg.Get_Current(), "");
    EXPECT_EQ(reg.AktKeyType(), srkctCurrentUser);
    // Without create a missing key fails, and the current key stays unset.
    EXPECT_FALSE(reg.OpenKey(kMainKey, false));
    EXPECT_EQ(reg.Get_Current(), "");
    ASSERT_TRUE(reg.OpenKey(kMainKey, true));
    EXPECT_EQ(reg.Get_Current(), kMainKey);
    ASSERT_TRUE(reg.SetCurrent("\\Software\\Vemo\\Nimbora\\KOSTRAOSM", true));
    ASSERT_TRUE(reg.SetCurrent("\\Software\\Vemo\\Nimbora\\DlgMain\\125", true));

    // Names compare without regard to case; a parent exists through its children.
    ASSERT_TRUE(reg.SetCurrent("software\\vemo\\NIMBORA", false));
    std::vector<std::string> keys;
    // Only direct children are listed; the deeper key 125 is not.
    EXPECT_EQ(reg.GetCurrentKeys(keys), 2);
    EXPECT_EQ(keys, (std::vector<std::string>{"DlgMain", "KOSTRAOSM"}));
    EXPECT_TRUE(reg.SetKey("Zweiter", 2));
    EXPECT_TRUE(reg.SetKey("Erster", 1));
    // A case-insensitive match overwrites the value of "Zweiter" and keeps its first spelling and
    // place.
    EXPECT_TRUE(reg.SetKey("ZWEITER", 3));
    std::vector<std::string> values;
    // Values are listed in order of first creation, not alphabetically: "Zweiter" before "Erster".
    EXPECT_EQ(reg.GetCurrentValues(values), 2);
    EXPECT_EQ(values, (std::vector<std::string>{"Zweiter", "Erster"}));
    EXPECT_TRUE(reg.ValExist("zweiter"));
    EXPECT_EQ(reg.GetKey("zweiter", 0), 3);
    EXPECT_FALSE(reg.ValExist("Dritter"));

    // The other root is a tree of its own, kept in the same file.
    reg.SetAktKeyType(srkctLocalMachine);
    EXPECT_FALSE(reg.ValExist("Erster"));
    ASSERT_TRUE(reg.SetCurrent(kAppKey, true));
    EXPECT_TRUE(reg.SetKey("Erster", 10));
    reg.SetAktKeyType(srkctCurrentUser);
    // Switching back shows the current-user value 1, untouched by the 10 written under the other
    // root.
    EXPECT_EQ(reg.GetKey("Erster", 0), 1);
    ASSERT_TRUE(reg.Flush());
    const std::string text = ReadFileBytes(path);
    // Both roots go into the same file, each with its own bracketed sections; 10 is written as
    // dword 0000000a.
    EXPECT_TRUE(Contains(text, "[HKEY_LOCAL_MACHINE\\Software\\Vemo\\Nimbora]\n\"Erster\"=dword:0000000a\n")) << text;
    // A nested key is written as its own section with its full path.
    EXPECT_TRUE(Contains(text, "[HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora\\DlgMain\\125]\n")) << text;
}

// German short date and long time, without the time part at exactly midnight.
const std::regex kDateTimeText(R"(\d\d\.\d\d\.\d{4}( \d\d:\d\d:\d\d)?)");

TEST_F(ValueStore, InitSelfRegNormalisesTheNameAndWritesAppInitOnce)
{
    // The German format is set for the duration of the test so that the AppInit text matches
    // kDateTimeText.
    const TScopedUserFormat german(TFormatSettings::German());
    struct TCase {
        const char* name;
        const char* subPath;
        const char* appName;
        const char* appPath;
    };
    // The name gets exactly one leading and one trailing backslash; the sub-path goes between the
    // fixed base path and the name.
    const TCase cases[] = {
        {"Nimbora", "", "\\Nimbora\\", "\\Software\\Vemo\\Nimbora\\"},
        {"\\Nimbora", "", "\\Nimbora\\", "\\Software\\Vemo\\Nimbora\\"},
        {"Nimbora\\", "", "\\Nimbora\\", "\\Software\\Vemo\\Nimbora\\"},
        {"\\Nimbora\\", "", "\\Nimbora\\", "\\Software\\Vemo\\Nimbora\\"},
        {"", "", "\\", "\\Software\\Vemo\\"},
        {"\\", "", "\\", "\\Software\\Vemo\\"},
        {"Nimbora", "\\Werkzeuge", "\\Nimbora\\", "\\Software\\Vemo\\Werkzeuge\\Nimbora\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "|" + c.subPath);
        // Each case uses a new object on the same file, so later cases may find the AppInit
        // written by an earlier one.
        TSelfReg reg(dir.File("init.reg"));
        EXPECT_TRUE(InitSelfReg(c.name, c.subPath, &reg));
        EXPECT_EQ(reg.Get_AppName(), c.appName);
        EXPECT_EQ(reg.Get_AppPath(), c.appPath);
        EXPECT_EQ(reg.Get_Current(), c.appPath);
        EXPECT_TRUE(std::regex_match(reg.GetKey("AppInit", ""), kDateTimeText)) << reg.GetKey("AppInit", "");
    }
    // Passing a store pointer leaves the process-wide store unset.
    EXPECT_EQ(SelfReg(), nullptr);

    TSelfReg reg(path);
    ASSERT_TRUE(reg.SetCurrent(kAppKey, true));
    // An AppInit already present must not be replaced by InitSelfReg.
    ASSERT_TRUE(reg.SetKey("AppInit", "01.01.2020"));
    InitSelfReg("Nimbora", "", &reg);
    EXPECT_EQ(reg.GetKey("AppInit", ""), "01.01.2020");
}

TEST_F(ValueStore, DoneSelfRegWritesAppChangeAndSaves)
{
    const TScopedUserFormat german(TFormatSettings::German());
    {
        TSelfReg reg(path);
        InitSelfReg("Nimbora", "", &reg);
        ASSERT_TRUE(reg.SetCurrent(kMainKey, true));
        // DoneSelfReg also resets the current key to the application path, as the next line
        // checks.
        EXPECT_TRUE(DoneSelfReg(&reg));
        EXPECT_EQ(reg.Get_Current(), "\\Software\\Vemo\\Nimbora\\");
    }
    TSelfReg reg(path);
    ASSERT_TRUE(reg.SetCurrent(kAppKey, false));
    // The reread shows that DoneSelfReg saved AppChange, and that AppInit from InitSelfReg
    // survived.
    EXPECT_TRUE(std::regex_match(reg.GetKey("AppChange", ""), kDateTimeText)) << reg.GetKey("AppChange", "");
    EXPECT_TRUE(reg.ValExist("AppInit"));
}

TEST_F(ValueStore, TheProcessWideStoreLivesFromInitToDone)
{
    const std::string other = dir.File("prozess/nimbora.reg");
    // Overrides the default location for the process-wide store; SelfReg() stays null until
    // InitSelfReg is called without a store.
    SetValueStoreFileName(other);
    EXPECT_EQ(ValueStoreFileName(), other);
    EXPECT_EQ(SelfReg(), nullptr);
    EXPECT_TRUE(InitSelfReg("Nimbora", ""));
    ASSERT_NE(SelfReg(), nullptr);
    EXPECT_EQ(SelfReg()->FileName(), other);
    ASSERT_TRUE(SelfReg()->SetCurrent(SelfReg()->Get_AppPath() + "DlgMain\\", true));
    EXPECT_TRUE(SelfReg()->SetKey("curversion", 2));
    // DoneSelfReg without an argument saves and releases the process-wide store, so SelfReg() is
    // null again.
    EXPECT_TRUE(DoneSelfReg());
    EXPECT_EQ(SelfReg(), nullptr);
    // The empty name clears the override, so other tests get the default location again.
    SetValueStoreFileName("");

    TSelfReg reg(other);
    ASSERT_TRUE(reg.SetCurrent(kMainKey, false));
    EXPECT_EQ(reg.GetKey("curversion", 0), 2);
    ASSERT_TRUE(reg.SetCurrent(kAppKey, false));
    EXPECT_TRUE(reg.ValExist("AppInit"));
    EXPECT_TRUE(reg.ValExist("AppChange"));
}

TEST_F(ValueStore, SavesOnlyWhatChangedAndWhenTheObjectEnds)
{
    {
        // No Flush in this block: the object's end alone saves the change.
        TSelfReg reg(path);
        ASSERT_TRUE(reg.SetCurrent(kAppKey, true));
        EXPECT_TRUE(reg.SetKey("a", 1));
    }
    ASSERT_TRUE(std::filesystem::exists(path));
    const ino_t first = InodeOf(path);
    {
        TSelfReg reg(path);
        ASSERT_TRUE(reg.SetCurrent(kAppKey, false));
        EXPECT_EQ(reg.GetKey("a", 0), 1);
        // Setting the value it already has leaves nothing to save, so Flush returns true without
        // rewriting.
        EXPECT_TRUE(reg.SetKey("a", 1));
        EXPECT_TRUE(reg.Flush());
    }
    // The same inode shows that the file was not replaced, and the next line shows no temporary
    // file remains.
    EXPECT_EQ(InodeOf(path), first);
    EXPECT_EQ(FilesIn(std::filesystem::path(path).parent_path()), (std::vector<std::string>{"nimbora.reg"}));
}

TEST_F(ValueStore, ADamagedFileIsSetAsideAndDefaultsServe)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::string damaged =
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora\\DlgMain]\r\n"
        "\"curversion\"=dword:00000003\r\n"
        "\"Top\"=dwo\xFF\x00\x01"s;
    WriteFileBytes(path, damaged);
    // Set-aside name: the file name plus ".damaged-", an eight-digit date, a six-digit time and an
    // optional counter.
    const std::regex asideName(R"(nimbora\.reg\.damaged-\d{8}-\d{6}(-\d+)?)");
    {
        TSelfReg reg(path);
        ASSERT_TRUE(reg.SetCurrent(kMainKey, true));
        EXPECT_EQ(reg.GetKey("curversion", 7), 7);
        EXPECT_TRUE(Contains(reg.LoadProblem(), "ist beschädigt (Zeile 5: ")) << reg.LoadProblem();
        EXPECT_TRUE(Contains(reg.LoadProblem(), ".damaged-")) << reg.LoadProblem();
        // The damaged file is moved away during loading, before any save.
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_TRUE(reg.SetKey("curversion", 1));
        EXPECT_TRUE(reg.Flush());
    }
    auto files = FilesIn(std::filesystem::path(path).parent_path());
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0], "nimbora.reg");
    EXPECT_TRUE(std::regex_match(files[1], asideName)) << files[1];
    // The set-aside copy keeps the damaged bytes unchanged.
    EXPECT_EQ(ReadFileBytes(dir.File("config/nimbora/" + files[1])), damaged);

    // A second damaged file within the same second gets a name of its own.
    WriteFileBytes(path, "kaputt");
    const TDateTime now = Now();
    // Takes the set-aside names for this second and the next two, so the load finds its plain name
    // taken even if the clock moves on meanwhile.
    for (int second = 0; second < 3; ++second)
        WriteFileBytes(path + ".damaged-" + FormatDateTime("yyyymmdd-hhnnss", now + second / 86400.0, StoredFormat()),
                       "belegt");
    {
        // Loading alone sets the file aside.
        const TSelfReg reg(path);
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    std::vector<std::string> setAside;
    // The set-aside file is found by its content, since its name depends on the clock.
    for (const auto& name : FilesIn(std::filesystem::path(path).parent_path()))
        if (ReadFileBytes(dir.File("config/nimbora/" + name)) == "kaputt")
            setAside.push_back(name);
    ASSERT_EQ(setAside.size(), 1u);
    EXPECT_TRUE(std::regex_match(setAside[0], asideName)) << setAside[0];
    EXPECT_TRUE(setAside[0].ends_with("-2")) << setAside[0];
}

// A file larger than any the program writes is set aside like a damaged one, unread; a large
// but sane one with many values in one key reads in linear time (checked in the benchmark's
// figures, here by its values coming back).
TEST_F(ValueStore, AHugeFileIsSetAsideUnreadAndManyValuesRead)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::string header =
        "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora]\r\n";
    // A 17 MB value pushes the file over the 16 MB limit named in the message below.
    WriteFileBytes(path, header + "\"x\"=\"" + std::string(17 * 1024 * 1024, 'a') + "\"\r\n");
    {
        const TSelfReg reg(path);
        EXPECT_TRUE(Contains(reg.LoadProblem(), "ist beschädigt (größer als 16 MB) und wurde in")) << reg.LoadProblem();
    }
    EXPECT_FALSE(std::filesystem::exists(path));

    std::string many = header;
    // 20000 values in one key, each with a zero-padded eight-digit hex dword.
    for (int i = 0; i < 20000; ++i) {
        char digits[8];
        const auto end = std::to_chars(digits, digits + sizeof digits, i, 16).ptr;
        std::string hex(8, '0');
        // Overwrites the last n zeros with the n digits, e.g. 255 gives "ff" and so "000000ff".
        hex.replace(8 - static_cast<std::size_t>(end - digits), static_cast<std::size_t>(end - digits), digits,
                    static_cast<std::size_t>(end - digits));
        many += "\"wert" + std::to_string(i) + "\"=dword:" + hex + "\r\n";
    }
    WriteFileBytes(path, many);
    TSelfReg reg(path);
    // An empty LoadProblem means the file loaded without being set aside.
    EXPECT_EQ(reg.LoadProblem(), "");
    ASSERT_TRUE(reg.SetCurrent("\\Software\\Vemo\\Nimbora", false));
    EXPECT_EQ(reg.GetKey("wert19999", 0), 19999);
    // The name is looked up case-insensitively even among many values.
    EXPECT_EQ(reg.GetKey("WERT7", 0), 7) << "names compare without regard to case";
}

TEST_F(ValueStore, WithoutAWritableFolderTheStoreAnswersDefaultsAndSavingFails)
{
    // A file where the folder should be: no folder can be made there, not even by root.
    WriteFileBytes(dir.File("blocker"), "");
    // A regular file stands where a folder would be needed, so no folder can be created below it.
    const std::string blocked = dir.File("blocker/nimbora/nimbora.reg");
    {
        TSelfReg reg(blocked);
        // InitSelfReg still succeeds, working in memory only.
        EXPECT_TRUE(InitSelfReg("Nimbora", "", &reg));
        EXPECT_EQ(reg.GetKey("curversion", 4), 4);
        EXPECT_TRUE(reg.SetKey("curversion", 5));
        // Setting and reading work in memory even though the store can never be saved.
        EXPECT_EQ(reg.GetKey("curversion", 4), 5);
        EXPECT_FALSE(reg.Flush());
        EXPECT_FALSE(DoneSelfReg(&reg));
    }
    // Only the blocker remains: the failed save left no folder or temporary file.
    EXPECT_EQ(FilesIn(dir.Path()), (std::vector<std::string>{"blocker"}));
}

TEST_F(ValueStore, AFileThatCannotBeReadIsNeverReplaced)
{
    // A pipe at the file's name: it cannot be read as a file, even by root, yet a rename could
    // replace it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // A named pipe at the store's path cannot be read as a file.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    {
        TSelfReg reg(path);
        EXPECT_TRUE(Contains(reg.LoadProblem(), "kann nicht gelesen werden")) << reg.LoadProblem();
        EXPECT_TRUE(InitSelfReg("Nimbora", "", &reg));
        EXPECT_NE(reg.GetKey("AppInit", "-"), "-");
        // Flush fails instead of replacing the pipe, although values were set in memory.
        EXPECT_FALSE(reg.Flush());
        EXPECT_FALSE(DoneSelfReg(&reg));
    }
    EXPECT_TRUE(std::filesystem::is_fifo(path));
    EXPECT_EQ(FilesIn(std::filesystem::path(path).parent_path()), (std::vector<std::string>{"nimbora.reg"}));
}

TEST(ValueStoreFileName, FollowsTheXdgConfigFolder)
{
    // The outer guards restore both variables after the test; a null value unsets the variable.
    const TScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    const TScopedEnv home("HOME", "/home/prüfer");
    // With HOME unset, the path falls back to the account's home from the password database.
    const passwd* pw = getpwuid(getuid());
    ASSERT_NE(pw, nullptr);
    const std::string accountHome = pw->pw_dir;
    struct TCase {
        const char* xdg; // null: unset
        const char* home;
        std::string expected;
    };
    // An absolute XDG_CONFIG_HOME is used with its trailing slash dropped; a relative or empty one
    // is ignored in favour of HOME/.config.
    const TCase cases[] = {
        {"/srv/konfig", "/home/a", "/srv/konfig/nimbora/nimbora.reg"},
        {"/srv/konfig/", "/home/a", "/srv/konfig/nimbora/nimbora.reg"},
        {"relativ", "/home/a", "/home/a/.config/nimbora/nimbora.reg"},
        {"", "/home/a", "/home/a/.config/nimbora/nimbora.reg"},
        {nullptr, "/home/prüfer", "/home/prüfer/.config/nimbora/nimbora.reg"},
        {nullptr, nullptr, accountHome + "/.config/nimbora/nimbora.reg"},
    };
    for (const auto& c : cases) {
        const TScopedEnv caseXdg("XDG_CONFIG_HOME", c.xdg);
        const TScopedEnv caseHome("HOME", c.home);
        EXPECT_EQ(ValueStoreFileName(), c.expected) << (c.xdg == nullptr ? "(unset)" : c.xdg);
    }
    // An explicit file name takes precedence over the environment until it is cleared with an
    // empty string.
    SetValueStoreFileName("/tmp/x.reg");
    EXPECT_EQ(ValueStoreFileName(), "/tmp/x.reg");
    SetValueStoreFileName("");
}

} // namespace
} // namespace nimbora
