// SPDX-License-Identifier: GPL-3.0-or-later
#include "RegFile.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "NumberText.h"
#include "StringUtils.h"
#include "TextEncoding.h"

namespace nimbora {

namespace {

// The first line must equal this text after trimming, compared with case.
constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
// The registry editor's line width, including the "\" that continues a hex value.
constexpr std::size_t kLineWidth = 80;

std::string DecodeFileText(std::string_view bytes)
{
    // A byte-order mark FF FE means UTF-16LE; every code unit takes two bytes, so a body of odd
    // length cannot be whole.
    if (bytes.starts_with("\xFF\xFE")) {
        if (bytes.size() % 2 != 0)
            throw ERegFileError("UTF-16-Datei mit ungerader Länge");
        return Utf16LEToUtf8(bytes.substr(2));
    }
    // A UTF-8 byte-order mark is dropped before the text is checked.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    return SanitizeUtf8(bytes);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A number of 1 to 8 hex digits making up the whole text.
std::optional<std::uint32_t> ParseHex32(std::string_view s)
{
    // Allowing at most 8 digits means the four-bit shifts below can never overflow 32 bits.
    if (s.empty() || s.size() > 8)
        return std::nullopt;
    std::uint32_t n = 0;
    for (const char c : s) {
        const int d = HexDigit(c);
        if (d < 0)
            return std::nullopt;
        // Each digit shifts in four bits, so "1f" gives 0x1 and then 0x1f = 31.
        n = n << 4 | static_cast<std::uint32_t>(d);
    }
    return n;
}

bool StartsWithText(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}

class TParser {
public:
    explicit TParser(std::string_view text)
        : FLines(SplitLines(text))
    {
    }

    TRegTree Run()
    {
        if (FLines.empty() || Trim(FLines[0]) != kHeader)
            Fail(std::string("die Kopfzeile \"") + std::string(kHeader) + "\" fehlt");
        // FLine is a member so that Fail names the current line and HexBytes can move it on past
        // continuation lines.
        for (FLine = 1; FLine < FLines.size(); ++FLine) {
            const std::string line = Line(FLine);
            if (line.empty() || line.front() == ';')
                continue;
            if (line.front() == '[')
                Section(line);
            else if (line.front() == '"' || line.front() == '@')
                Value(line);
            else
                Fail("weder Schlüssel noch Wert");
        }
        return std::move(FTree);
    }

private:
    [[noreturn]] void Fail(const std::string& what) const
    {
        // FLine counts from 0 while the message counts from 1.
        throw ERegFileError("Zeile " + IntToStr(FLine + 1) + ": " + what);
    }

    std::string Line(std::size_t index) const
    {
        const std::string& line = FLines[index];
        // The zero character is checked on the untrimmed line, before Trim runs.
        if (line.find('\0') != std::string::npos)
            Fail("Nullzeichen");
        return Trim(line);
    }

    void Section(const std::string& line)
    {
        // The caller has seen "[" at the front, so a line such as "[a" fails here, and "[]" leaves
        // an empty name that fails below.
        if (line.back() != ']')
            Fail("\"]\" fehlt");
        const std::string_view inner = std::string_view(line).substr(1, line.size() - 2);
        if (inner.starts_with('-'))
            Fail("Löscheintrag");
        // Leading, trailing and doubled "\" are dropped, so "[\A\\B\]" names the key "A\B".
        const std::string path = NormaliseKeyPath(inner);
        if (path.empty())
            Fail("leerer Schlüsselname");
        // A std::map keeps its elements in place, so the pointer stays valid while later sections
        // add keys.
        FKey = &FTree.CreateKey(path);
    }

    void Value(const std::string& line)
    {
        if (FKey == nullptr)
            Fail("Wert vor dem ersten Schlüssel");
        std::string_view rest = line;
        TRegValue value;
        // "@" names the default value, whose Name stays empty.
        if (rest.front() == '@')
            rest.remove_prefix(1);
        else
            value.Name = Quoted(rest);
        rest = SkipBlanks(rest);
        if (!rest.starts_with('='))
            Fail("\"=\" fehlt");
        rest = SkipBlanks(rest.substr(1));
        if (rest.starts_with('"')) {
            const std::string text = Quoted(rest);
            if (!SkipBlanks(rest).empty())
                Fail("Zeichen nach dem Text");
            value.Type = kRegSz;
            // Two zero bytes are appended as the UTF-16 terminator, so "ab" is stored as 61 00 62
            // 00 00 00.
            value.Data = Utf8ToUtf16LE(text) + std::string(2, '\0');
        } else if (StartsWithText(rest, "dword:")) {
            // "dword:00000001" gives 1; more than 8 digits or any non-hex character fails.
            const auto n = ParseHex32(rest.substr(6));
            if (!n)
                Fail("ungültiger DWORD-Wert");
            value.Type = kRegDword;
            // The bytes are stored least significant first, so 1 becomes 01 00 00 00.
            for (int shift = 0; shift < 32; shift += 8)
                value.Data += static_cast<char>((*n >> shift) & 0xFF);
        } else if (StartsWithText(rest, "hex:")) {
            value.Type = kRegBinary;
            value.Data = HexBytes(rest.substr(4));
        } else if (StartsWithText(rest, "hex(")) {
            const auto close = rest.find("):");
            // The type is the hex between "hex(" and "):", so "hex(7):61,00" gives type 7, with
            // the byte list starting after close + 2.
            const auto type = close == std::string_view::npos ? std::nullopt : ParseHex32(rest.substr(4, close - 4));
            if (!type)
                Fail("ungültiger Werttyp");
            value.Type = *type;
            value.Data = HexBytes(rest.substr(close + 2));
        } else if (rest == "-") {
            Fail("Löscheintrag");
        } else {
            Fail("unbekannter Werttyp");
        }
        FKey->Set(std::move(value));
    }

    static std::string_view SkipBlanks(std::string_view s)
    {
        // Every byte up to and including space counts as a blank, control characters too.
        while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32)
            s.remove_prefix(1);
        return s;
    }

    // A quoted text at the front of `rest`, which is advanced past the closing quote.
    std::string Quoted(std::string_view& rest) const
    {
        std::string text;
        // Counting starts at 1 to skip the opening quote; only "\\" and "\"" lose their backslash,
        // while any other backslash stays in the text.
        for (std::size_t i = 1; i < rest.size(); ++i) {
            const char c = rest[i];
            if (c == '"') {
                rest.remove_prefix(i + 1);
                return text;
            }
            if (c == '\\' && i + 1 < rest.size() && (rest[i + 1] == '\\' || rest[i + 1] == '"'))
                ++i;
            text += rest[i];
        }
        // Fail never returns, so no value is returned after the loop.
        Fail("schließendes Anführungszeichen fehlt");
    }

    // Comma-separated bytes; a line ending in "\" continues on the next.
    std::string HexBytes(std::string_view first)
    {
        std::string list(first);
        // The trailing "\" is dropped and the next line, trimmed and checked like any other, is
        // appended, so "00,01,\" followed by "02" reads as "00,01,02".
        while (!list.empty() && list.back() == '\\') {
            list.pop_back();
            if (FLine + 1 >= FLines.size())
                Fail("Fortsetzungszeile fehlt");
            list += Line(++FLine);
        }
        std::string bytes;
        const std::vector<std::string> parts = SplitString(list, ",");
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const std::string part = Trim(parts[i]);
            // Nothing at all, or a comma after the last byte.
            if (part.empty() && i + 1 == parts.size() && (i == 0 || !Trim(parts[i - 1]).empty()))
                break;
            // More than two digits, such as "100", is rejected rather than cut to one byte; an
            // empty part in the middle, as in "00,,01", fails here.
            const auto n = part.size() <= 2 ? ParseHex32(part) : std::nullopt;
            if (!n)
                Fail("ungültiges Byte \"" + part + "\"");
            bytes += static_cast<char>(*n);
        }
        return bytes;
    }

    std::vector<std::string> FLines;
    std::size_t FLine = 0;
    TRegTree FTree;
    TRegKey* FKey = nullptr;
};

// This is the reverse of Quoted: only "\" and """ get a backslash.
std::string Escaped(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out;
}

// At least `digits` lower-case hex digits, more when the number needs them.
std::string LowerHex(std::uint32_t n, int digits)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    // The loop runs while bits remain or the width is short, so n 0x1f with 8 digits gives
    // "0000001f", and 0 with 1 digit gives "0".
    for (; n != 0 || static_cast<int>(out.size()) < digits; n >>= 4)
        out.insert(out.begin(), kDigits[n & 0xF]);
    return out;
}

// The text of REG_SZ data that a quoted string can carry unchanged: one terminator at the end,
// none before, no line breaks, and UTF-16 that converts back to the same bytes.
std::optional<std::string> CleanText(const std::string& data)
{
    // The data must be whole UTF-16 units ending in one zero unit.
    if (data.size() < 2 || data.size() % 2 != 0 || data.compare(data.size() - 2, 2, std::string(2, '\0')) != 0)
        return std::nullopt;
    const std::string_view units = std::string_view(data).substr(0, data.size() - 2);
    std::string text = Utf16LEToUtf8(units);
    // IsStorableName rejects a zero character or line break inside the text, and the round-trip
    // check rejects units that convert lossily; in either case FormatValue falls back to hex(1).
    if (!IsStorableName(text) || Utf8ToUtf16LE(text) != units)
        return std::nullopt;
    return text;
}

std::string HexLines(std::string line, const std::string& data)
{
    std::string out;
    bool lineHasBytes = false;
    for (std::size_t i = 0; i < data.size(); ++i) {
        const bool last = i + 1 == data.size();
        // Room for "xx," and the "\" that would end the line.
        if (lineHasBytes && line.size() + 4 > kLineWidth) {
            out += line + "\\\n";
            // Continuation lines are indented by two spaces; the parser trims them off again.
            line = "  ";
        }
        lineHasBytes = true;
        line += LowerHex(static_cast<unsigned char>(data[i]), 2);
        // Commas go between bytes only; empty data leaves just the head, as in "hex:".
        if (!last)
            line += ',';
    }
    return out + line + "\n";
}

std::string FormatValue(const TRegValue& v)
{
    // An empty name is the default value and is written as "@".
    const std::string head = v.Name.empty() ? "@=" : "\"" + Escaped(v.Name) + "\"=";
    if (v.Type == kRegSz) {
        if (const auto text = CleanText(v.Data))
            return head + "\"" + Escaped(*text) + "\"\n";
    }
    // A REG_DWORD of any size other than four bytes falls through to "hex(4):" and keeps its
    // bytes.
    if (v.Type == kRegDword && v.Data.size() == 4) {
        std::uint32_t n = 0;
        // The bytes are read least significant first, the reverse of the parser's order.
        for (int i = 3; i >= 0; --i)
            n = n << 8 | static_cast<unsigned char>(v.Data[static_cast<std::size_t>(i)]);
        return head + "dword:" + LowerHex(n, 8) + "\n";
    }
    // REG_BINARY uses the short form "hex:"; any other type is written as its number, so 7 gives
    // "hex(7):" and an unclean REG_SZ gives "hex(1):".
    std::string type = v.Type == kRegBinary ? "hex:" : "hex(" + LowerHex(v.Type, 1) + "):";
    return HexLines(head + type, v.Data);
}

} // namespace

TRegTree ParseRegFile(std::string_view bytes)
{
    // An empty file needs no header line.
    if (bytes.empty())
        return {};
    return TParser(DecodeFileText(bytes)).Run();
}

std::string FormatRegFile(const TRegTree& tree)
{
    std::string out = std::string(kHeader) + "\n\n";
    // Keys lists parents before children, so the sections come out in tree order.
    for (const TRegKey* key : tree.Keys()) {
        out += "[" + key->Path() + "]\n";
        for (const TRegValue& v : key->Values())
            out += FormatValue(v);
        out += "\n";
    }
    return out;
}

} // namespace nimbora
