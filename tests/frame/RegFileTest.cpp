// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "frame/RegFile.h"
#include "frame/RegTree.h"
#include "frame/TextEncoding.h"

namespace nimbora {
namespace {

using namespace std::string_literals;

// An export as written by hand after the registry editor's model: CR LF, a comment, escapes,
// the default value, a hex value continued on the next line and types this system never writes.
const std::string kHandWritten =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "; von Hand geschrieben\r\n"
    "[HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora]\r\n"
    "\"AppInit\"=\"12.12.2026 11:35:08\"\r\n"
    "\"Pfad\"=\"C:\\\\Daten\\\\KOSTRA \\\"neu\\\"\"\r\n"
    "\"Ort\"=\"Straße\"\r\n"
    "@=\"Standard\"\r\n"
    "\"curversion\"=dword:0000002a\r\n"
    "\"Flags\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,\\\r\n"
    "  16,17,18,19,1A,1B\r\n"
    "\"Liste\"=hex(7):61,00,00,00,00,00,62,00,00,00,00,00\r\n"
    "\"Expand\"=hex(2):25,00,54,00,00,00\r\n"
    "\"Q\"=hex(b):01,00,00,00,00,00,00,00\r\n"
    "\"Leer\"=hex:\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora\\DlgMain]\r\n"
    "\"Top\"=dword:ffffffff\r\n"
    "\r\n";

// Turns each int into one byte of the result, so expected data can hold zero bytes and bytes above
// 127. For example, {0x2a, 0, 0, 0} gives four bytes, where a string literal would end at its
// first zero.
std::string Bytes(std::initializer_list<int> bytes)
{
    std::string out;
    for (const int b : bytes)
        out += static_cast<char>(b);
    return out;
}

// Gives the stored form of a string value: its UTF-16LE text followed by a two-byte zero
// terminator. The s literal keeps both zero bytes, so "A" becomes the four bytes 41 00 00 00.
std::string Sz(const std::string& utf8)
{
    return Utf8ToUtf16LE(utf8) + "\0\0"s;
}

// The ASSERT leaves only this helper when the value is missing, so the calling test goes on with
// its next check. Every message carries the value's name.
void ExpectValue(const TRegKey& key, const std::string& name, std::uint32_t type, const std::string& data)
{
    const TRegValue* v = key.Find(name);
    ASSERT_NE(v, nullptr) << name;
    EXPECT_EQ(v->Type, type) << name;
    EXPECT_EQ(v->Data, data) << name;
}

TEST(RegFile, ReadsAHandWrittenExport)
{
    const TRegTree tree = ParseRegFile(kHandWritten);
    const TRegKey* app = tree.FindKey("HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora");
    ASSERT_NE(app, nullptr);
    ExpectValue(*app, "AppInit", kRegSz, Sz("12.12.2026 11:35:08"));
    ExpectValue(*app, "Pfad", kRegSz, Sz("C:\\Daten\\KOSTRA \"neu\""));
    ExpectValue(*app, "Ort", kRegSz, Sz("Straße"));
    ExpectValue(*app, "", kRegSz, Sz("Standard"));
    ExpectValue(*app, "curversion", kRegDword, Bytes({0x2a, 0, 0, 0}));
    std::string flags;
    // Bytes 0 to 27: 22 are on the first "Flags" line and 6 are on its continuation. The value
    // passes only if the parser joins a line ending in a backslash with the next one and drops the
    // leading blanks.
    for (int i = 0; i < 28; ++i)
        flags += static_cast<char>(i);
    ExpectValue(*app, "Flags", kRegBinary, flags);
    ExpectValue(*app, "Liste", kRegMultiSz, Bytes({0x61, 0, 0, 0, 0, 0, 0x62, 0, 0, 0, 0, 0}));
    ExpectValue(*app, "Expand", kRegExpandSz, Bytes({0x25, 0, 0x54, 0, 0, 0}));
    // The type comes from the number in hex(b) and is kept as that number, 11, although no
    // constant names it.
    ExpectValue(*app, "Q", 11, Bytes({1, 0, 0, 0, 0, 0, 0, 0}));
    // "hex:" with nothing after it is an empty binary value, not an error.
    ExpectValue(*app, "Leer", kRegBinary, "");
    // Value names keep the order of the file, and the default value keeps its place under the
    // empty name.
    std::vector<std::string> names;
    for (const TRegValue& v : app->Values())
        names.push_back(v.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"AppInit", "Pfad", "Ort", "", "curversion", "Flags", "Liste", "Expand",
                                               "Q", "Leer"}));

    // Looking up the key in lower case and the value as "TOP" still finds them, so key and value
    // names compare without case. Path() keeps the spelling from the file.
    const TRegKey* main = tree.FindKey("hkey_current_user\\software\\vemo\\nimbora\\dlgmain");
    ASSERT_NE(main, nullptr);
    ExpectValue(*main, "TOP", kRegDword, Bytes({0xff, 0xff, 0xff, 0xff}));
    EXPECT_EQ(main->Path(), "HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora\\DlgMain");
}

// Parses a UTF-16LE file with its byte order mark, UTF-8 with a byte order mark, LF-only lines and
// Windows-1252. Every form must give a tree equal to the plain one.
TEST(RegFile, ReadsTheSameTreeInEveryEncodingTheEditorOrAnEditorWrites)
{
    const TRegTree expected = ParseRegFile(kHandWritten);
    const std::string utf16 = "\xFF\xFE"s + Utf8ToUtf16LE(kHandWritten);
    EXPECT_EQ(ParseRegFile(utf16), expected);
    EXPECT_EQ(ParseRegFile("\xEF\xBB\xBF" + kHandWritten), expected);
    std::string lf = kHandWritten;
    std::erase(lf, '\r');
    EXPECT_EQ(ParseRegFile(lf), expected);
    // An editor that saved the file in Windows-1252.
    std::string cp1252 = kHandWritten;
    // "ß" is two bytes in UTF-8; it is replaced by the single Windows-1252 byte DF. The value only
    // matches if such a file is read as Windows-1252.
    cp1252.replace(cp1252.find("ß"), 2, "\xDF");
    EXPECT_EQ(ParseRegFile(cp1252), expected);
}

TEST(RegFile, EmptyFileIsAnEmptyTree)
{
    // Empty input has no header line, yet it yields an empty tree rather than the "no header"
    // error.
    EXPECT_TRUE(ParseRegFile("").Keys().empty());
}

TEST(RegFile, RejectsWhatDoesNotParseAsAWhole)
{
    const std::string head = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software]\n";
    struct TCase {
        const char* what;
        std::string text;
        const char* line;
    };
    const TCase cases[] = {
        {"no header", "[HKEY_CURRENT_USER\\Software]\n\"a\"=dword:00000001\n", "Zeile 1:"},
        {"older format", "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n", "Zeile 1:"},
        {"value before any key", "Windows Registry Editor Version 5.00\n\n\"a\"=dword:00000001\n", "Zeile 3:"},
        {"string not closed", head + "\"a\"=\"text\n", "Zeile 4:"},
        {"text after the string", head + "\"a\"=\"text\" x\n", "Zeile 4:"},
        {"name not closed", head + "\"a=dword:00000001\n", "Zeile 4:"},
        {"no equals sign", head + "\"a\" dword:00000001\n", "Zeile 4:"},
        {"dword not hex", head + "\"a\"=dword:0000zz01\n", "Zeile 4:"},
        {"dword too long", head + "\"a\"=dword:000000001\n", "Zeile 4:"},
        {"byte not hex", head + "\"a\"=hex:01,g2\n", "Zeile 4:"},
        {"byte too long", head + "\"a\"=hex:01,002\n", "Zeile 4:"},
        {"empty byte", head + "\"a\"=hex:01,,02\n", "Zeile 4:"},
        {"type not closed", head + "\"a\"=hex(7:00,00\n", "Zeile 4:"},
        {"continuation at the end", head + "\"a\"=hex:01,\\\n", "Zeile 4:"},
        {"unknown value kind", head + "\"a\"=qword:1\n", "Zeile 4:"},
        {"deleted value", head + "\"a\"=-\n", "Zeile 4:"},
        {"deleted key", head + "[-HKEY_CURRENT_USER\\Software\\Vemo]\n", "Zeile 4:"},
        {"key not closed", head + "[HKEY_CURRENT_USER\\Software\n", "Zeile 4:"},
        {"empty key", head + "[\\]\n", "Zeile 4:"},
        {"stray line", head + "curversion=1\n", "Zeile 4:"},
        {"zero character", head + "\"a\"=\"x\0y\"\n"s, "Zeile 4:"},
        {"odd UTF-16", "\xFF\xFE" + Utf8ToUtf16LE(head) + "x", "UTF-16"},
    };
    for (const auto& c : cases) {
        try {
            ParseRegFile(c.text);
            // ADD_FAILURE records the miss and lets the loop try the remaining cases. An exception
            // of another type leaves the test and fails it.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const ERegFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.line), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

// Keys come out sorted and values in the order they were set; only keys that were created get a
// section. A string holding a newline is written as hex(1), and a two-byte DWORD as hex(4).
// "ShellState"=hex: is 17 columns, so 20 bytes of "xx," make 77; one more byte and the backslash
// would pass 80 columns.
TEST(RegFile, WritesAsTheRegistryEditorLaysItOut)
{
    TRegTree tree;
    TRegKey& app = tree.CreateKey("HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora");
    app.Set({"Pfad", kRegSz, Sz("C:\\Daten \"neu\"")});
    app.Set({"", kRegSz, Sz("Standard")});
    app.Set({"curversion", kRegDword, Bytes({0x2a, 0, 0, 0})});
    std::string shellState;
    for (int i = 0; i < 30; ++i)
        shellState += static_cast<char>(i);
    app.Set({"ShellState", kRegBinary, shellState});
    app.Set({"Liste", kRegMultiSz, Bytes({0x61, 0, 0, 0, 0, 0})});
    app.Set({"Zeilen", kRegSz, Sz("a\nb")});
    app.Set({"Q", 11, Bytes({1, 0, 0, 0, 0, 0, 0, 0})});
    app.Set({"Kurz", kRegDword, Bytes({1, 0})});
    // Created in a different order from the output. "Nimbora\A" and "Nimbora\b" must come before
    // "Nimbora-x", although '-' is below '\' as a byte, and "A" comes before "b" regardless of
    // case.
    tree.CreateKey("HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora-x");
    tree.CreateKey("HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora\\b");
    tree.CreateKey("HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora\\A");

    EXPECT_EQ(FormatRegFile(tree),
              "Windows Registry Editor Version 5.00\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora]\n"
              "\"Pfad\"=\"C:\\\\Daten \\\"neu\\\"\"\n"
              "@=\"Standard\"\n"
              "\"curversion\"=dword:0000002a\n"
              "\"ShellState\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,\\\n"
              "  14,15,16,17,18,19,1a,1b,1c,1d\n"
              "\"Liste\"=hex(7):61,00,00,00,00,00\n"
              "\"Zeilen\"=hex(1):61,00,0a,00,62,00,00,00\n"
              "\"Q\"=hex(b):01,00,00,00,00,00,00,00\n"
              "\"Kurz\"=hex(4):01,00\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora\\A]\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora\\b]\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora-x]\n"
              "\n");
}

TEST(RegFile, LongValuesWrapAtEightyColumnsAndReadBack)
{
    TRegTree tree;
    std::string data;
    for (int i = 0; i < 300; ++i)
        data += static_cast<char>(i * 7);
    tree.CreateKey("HKEY_CURRENT_USER\\Software\\Vemo").Set({"Lang", kRegBinary, data});
    const std::string text = FormatRegFile(tree);
    std::size_t start = 0;
    int continued = 0;
    // end - start is a line's length without its newline, and it must stay within 80. A line
    // starting with two blanks is a continuation: 22 + 11 × 25 = 297 bytes, so the last 3 bytes
    // need a twelfth continuation line.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
        continued += text.compare(start, 2, "  ") == 0;
    }
    // 22 bytes on the first line after "Lang"=hex:, 25 on each further line.
    EXPECT_EQ(continued, 12);
    // The wrapped text must parse back to the same bytes.
    EXPECT_EQ(ParseRegFile(text), tree);
}

TEST(RegFile, WhatItWritesReadsBackByteForByte)
{
    TRegTree tree;
    TRegKey& key = tree.CreateKey("HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora\\Fenster \"1\" [a]");
    // Names with backslashes, quotes and brackets, plus characters beyond the Basic Multilingual
    // Plane, must survive escaping.
    key.Set({"Name mit \\ und \"", kRegSz, Sz("€ 5 𝄞")});
    key.Set({"leer", kRegSz, Sz("")});
    // String payloads with no terminator, an odd byte count, a lone surrogate or a zero inside
    // must come back with the same bytes, whatever form the writer picks for them.
    key.Set({"ohne Ende", kRegSz, Bytes({0x61, 0})});
    key.Set({"halbes Zeichen", kRegSz, Bytes({0x61, 0, 0x62})});
    key.Set({"einzelnes Surrogat", kRegSz, Bytes({0x00, 0xD8, 0, 0})});
    key.Set({"Null in der Mitte", kRegSz, Bytes({0x61, 0, 0, 0, 0x62, 0, 0, 0})});
    key.Set({"Binär leer", kRegBinary, ""});
    key.Set({"Typ 0", kRegNone, Bytes({9})});
    // A type number far above the known types must round-trip as well.
    key.Set({"Typ groß", 0x12345678, Bytes({1, 2})});
    tree.CreateKey("HKEY_LOCAL_MACHINE\\Software\\Vemo\\Nimbora").Set({"x", kRegDword, Bytes({1, 2, 3, 4})});

    const std::string text = FormatRegFile(tree);
    const TRegTree back = ParseRegFile(text);
    EXPECT_EQ(back, tree) << text;
    // Writing the tree that was read back must give the same text again, so the output is stable.
    EXPECT_EQ(FormatRegFile(back), text);
}

TEST(RegTree, KeysCompareWithoutCaseAndHoldTheirParents)
{
    TRegTree tree;
    // Leading and trailing backslashes are dropped from the path.
    tree.CreateKey("\\HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora\\DlgMain\\");
    tree.CreateKey("HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora\\KOSTRAOSM");
    // The lower-case "nimbora" joins the existing "Nimbora" parent instead of making a second key.
    tree.CreateKey("HKEY_CURRENT_USER\\Software\\Vemo\\nimbora\\DlgMain\\125");
    tree.CreateKey("HKEY_CURRENT_USER\\Software\\Vemo\\Ältere");

    EXPECT_NE(tree.FindKey("hkey_current_user\\software\\vemo\\NIMBORA\\dlgmain"), nullptr);
    // A key that exists only as a parent of created keys has no TRegKey, so FindKey gives null
    // while KeyExists is true.
    EXPECT_EQ(tree.FindKey("HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora"), nullptr);
    EXPECT_TRUE(tree.KeyExists("HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora"));
    EXPECT_TRUE(tree.KeyExists("HKEY_CURRENT_USER\\SOFTWARE"));
    // KeyExists matches whole path parts: "Vem" and "Dlg" are prefixes of existing parts, not
    // keys.
    EXPECT_FALSE(tree.KeyExists("HKEY_CURRENT_USER\\Software\\Vem"));
    EXPECT_FALSE(tree.KeyExists("HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora\\Dlg"));
    EXPECT_EQ(tree.SubKeyNames("HKEY_CURRENT_USER\\Software\\Vemo"), (std::vector<std::string>{"Nimbora", "Ältere"}));
    EXPECT_EQ(tree.SubKeyNames("HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora"),
              (std::vector<std::string>{"DlgMain", "KOSTRAOSM"}));
    // An empty path lists the top-level names.
    EXPECT_EQ(tree.SubKeyNames(""), (std::vector<std::string>{"HKEY_CURRENT_USER"}));
    // Only the four created keys are counted, not their parents.
    EXPECT_EQ(tree.Keys().size(), 4u);
    // A new key takes the spelling of the parents that exist.
    EXPECT_EQ(tree.FindKey("HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora\\DlgMain\\125")->Path(),
              "HKEY_CURRENT_USER\\Software\\Vemo\\Nimbora\\DlgMain\\125");
}

} // namespace
} // namespace nimbora
