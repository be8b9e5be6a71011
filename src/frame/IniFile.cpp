// SPDX-License-Identifier: GPL-3.0-or-later
#include "IniFile.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "AppPaths.h"
#include "Errors.h"
#include "FileNames.h"
#include "NumberText.h"
#include "ReplacingFile.h"
#include "StoredText.h"
#include "StringUtils.h"
#include "TextEncoding.h"

namespace nimbora {

namespace {

namespace fs = std::filesystem;

// Written before UTF-8 content on save and stripped on load; a file that starts with it is handled
// as UTF-8.
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// The name of the named write probe; RemoveWriteProbeLeftover deletes a stray one.
constexpr const char* kProbeName = "chk.tmp";

#ifdef _WIN32
constexpr std::string_view kNativeLineEnd = "\r\n";
#else
constexpr std::string_view kNativeLineEnd = "\n";
#endif

enum class TLineKind { Other, Section, Key };

// One line of the file as it stands, with what it means.
struct TIniLine {
    std::string sText; // without its line end
    std::string sEnd;  // "\r\n", "\n", "\r", or empty for a last line without one
    TLineKind kind = TLineKind::Other;
    std::string sName;         // section or key name, trimmed
    std::string sUpper;        // sName upper-cased for comparison
    std::string sValue;        // trimmed value of a key
    std::size_t iValuePos = 0; // where the value starts in sText
};

void Classify(TIniLine& line)
{
    // Section lines are recognized on the trimmed text, "[ Main ]" giving the name "Main"; a
    // comment starts with ";" after leading blanks; any other line with "=" is a key, even with an
    // empty name.
    const std::string trimmed = Trim(line.sText);
    line.kind = TLineKind::Other;
    if (trimmed.empty() || trimmed[0] == ';')
        return;
    if (trimmed.front() == '[' && trimmed.back() == ']' && trimmed.size() >= 2) {
        line.kind = TLineKind::Section;
        line.sName = Trim(std::string_view(trimmed).substr(1, trimmed.size() - 2));
        line.sUpper = AnsiUpperCase(line.sName);
        return;
    }
    const auto eq = line.sText.find('=');
    if (eq == std::string::npos)
        return;
    line.kind = TLineKind::Key;
    line.sName = Trim(std::string_view(line.sText).substr(0, eq));
    line.sUpper = AnsiUpperCase(line.sName);
    std::size_t valuePos = eq + 1;
    // Blanks and control characters after "=" are skipped so that a write keeps the text up to
    // them: in "Key = a b " the value "a b" starts after "= ", and writing "x" makes the line "Key
    // = x".
    while (valuePos < line.sText.size() && static_cast<unsigned char>(line.sText[valuePos]) <= 32)
        ++valuePos;
    line.iValuePos = valuePos;
    line.sValue = Trim(std::string_view(line.sText).substr(valuePos));
}

TIniLine MakeLine(std::string text, std::string end)
{
    TIniLine line;
    line.sText = std::move(text);
    line.sEnd = std::move(end);
    Classify(line);
    return line;
}

bool IsBlank(const TIniLine& line)
{
    return Trim(line.sText).empty();
}

std::vector<TIniLine> ParseLines(std::string_view text)
{
    std::vector<TIniLine> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        // "\r\n" counts as one line end, a lone "\r" or "\n" as one each: "a\r\n\rb" gives "a", ""
        // and "b" with their own ends, and joining them restores the same bytes.
        const std::size_t endLen = (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        lines.push_back(MakeLine(std::string(text.substr(start, i - start)), std::string(text.substr(i, endLen))));
        i += endLen - 1;
        start = i + 1;
    }
    if (start < text.size())
        lines.push_back(MakeLine(std::string(text.substr(start)), ""));
    return lines;
}

std::string ReadWholeFile(const std::string& fileName)
{
    std::error_code ec;
    // An empty name, a missing file or anything that is not a regular file reads as empty, so the
    // object starts with no lines.
    if (fileName.empty() || !fs::is_regular_file(fs::path(fileName), ec))
        return {};
    std::ifstream in(fs::path(fileName), std::ios::binary);
    if (!in)
        return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ParentDir(const std::string& fileName)
{
    const auto slash = fileName.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // "dir/a.ini" gives "dir", "/a.ini" gives "/", and a bare name the current folder ".".
    return slash == 0 ? "/" : fileName.substr(0, slash);
}

enum class TWriteCheck { Writable, NoName, FileReadOnly, DirReadOnly };

// Whether a file can be created in the folder. The probe has no name where the file system allows
// that, so a killed run leaves nothing behind; elsewhere it is "chk.tmp", or a probe of its own
// name when a stray "chk.tmp" is already there (RemoveWriteProbeLeftover clears those).
bool CanCreateIn(const std::string& dir)
{
    int fd = -1;
#ifdef O_TMPFILE
    // O_TMPFILE creates an unnamed file in the folder that vanishes on close; only the errors that
    // mean the flag is unsupported fall through to a named probe, any other error (no permission,
    // for one) answers false.
    fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        close(fd);
        return true;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return false;
#endif
    const std::string probe = dir + "/" + kProbeName;
    fd = open(probe.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        close(fd);
        unlink(probe.c_str());
        return true;
    }
    // O_EXCL fails with EEXIST only when a "chk.tmp" already stands there; mkstemp then makes a
    // uniquely named sibling instead.
    if (errno != EEXIST)
        return false;
    std::string unique = probe + ".XXXXXX";
    fd = mkstemp(unique.data());
    if (fd < 0)
        return false;
    close(fd);
    unlink(unique.c_str());
    return true;
}

bool IsOwnerReadOnly(const std::string& fileName)
{
    struct stat st {};
    // Only the owner's write bit counts, and only for a regular file, so a missing file is not
    // read-only.
    return ::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

TWriteCheck CheckWritable(const std::string& fileName)
{
    TWriteCheck result = TWriteCheck::Writable;
    if (fileName.empty())
        return TWriteCheck::NoName;
    if (IsOwnerReadOnly(fileName))
        result = TWriteCheck::FileReadOnly;
    const std::string dir = ParentDir(fileName);
    std::error_code ec;
    // The folder check comes last and outranks a read-only file; a parent folder that does not
    // exist is not reported here.
    if (fs::is_directory(fs::path(dir), ec) && !CanCreateIn(dir))
        result = TWriteCheck::DirReadOnly;
    return result;
}

// Puts the owner's write bit back off when the write is done, however it ends.
class TReadOnlyRestorer {
public:
    explicit TReadOnlyRestorer(std::string fileName)
        : FFileName(std::move(fileName))
    {
    }
    ~TReadOnlyRestorer()
    {
        struct stat st {};
        // Clears only the owner's write bit and keeps all other mode bits as they are at that
        // time; a failed stat leaves the file alone.
        if (::stat(FFileName.c_str(), &st) == 0)
            chmod(FFileName.c_str(), st.st_mode & 07777 & ~static_cast<mode_t>(S_IWUSR));
    }
    TReadOnlyRestorer(const TReadOnlyRestorer&) = delete;
    TReadOnlyRestorer& operator=(const TReadOnlyRestorer&) = delete;

private:
    std::string FFileName;
};

bool AddOwnerWrite(const std::string& fileName)
{
    struct stat st {};
    // Adds the owner's write bit to the present mode bits; false when stat or chmod fails.
    return ::stat(fileName.c_str(), &st) == 0 && chmod(fileName.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

// The value of a quoted text with one level of quoting removed; an unquoted text stays.
std::string DequotedStr(const std::string& s, char quote)
{
    if (s.size() < 2 || s.front() != quote || s.back() != quote)
        return s;
    const std::string q(1, quote);
    // Doubled quotes inside become single ones: with '"' the text "a""b" gives a"b; a text not
    // both starting and ending with the quote stays unchanged.
    return ReplaceAll(s.substr(1, s.size() - 2), q + q, q);
}

// Decimal, "$"- or "0x"-hexadecimal integer as the ini files of the system write them; hex
// texts take the full 32 bits (so "$FFFFFFFF" is -1).
std::optional<int> ParseIniInteger(std::string_view s)
{
    bool negative = false;
    // A sign may stand before the "$" or "0x" prefix, so "-$1" gives -1.
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (!s.empty() && s[0] == '$') {
        base = 16;
        s.remove_prefix(1);
    } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : s) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return std::nullopt;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        // Checked after every digit, so an overlong text fails long before the 64-bit value could
        // overflow.
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    std::int64_t signedValue = 0;
    if (base == 16) {
        // Hex takes the 32 bits as a two's-complement int: "$FFFFFFFF" is -1 and "$80000000" is
        // -2147483648.
        signedValue = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    } else {
        // Decimal keeps to the int range, one further on the negative side: "-2147483648" is
        // accepted, "2147483648" is not.
        if (value > (negative ? 2147483648ull : 2147483647ull))
            return std::nullopt;
        signedValue = static_cast<std::int64_t>(value);
    }
    return static_cast<int>(negative ? -signedValue : signedValue);
}

} // namespace

// The file's lines by section: the lines before the first section, then each section's header
// and body. Sections are found by name and keys within a section through indexes, so that
// reading and writing a file of tens of thousands of sections takes time in proportion to it.
struct TIniSection {
    TIniLine header;
    std::vector<TIniLine> body;
    // The first key line of each name in the body, by the upper-cased name.
    std::unordered_map<std::string, std::size_t> keys;

    // try_emplace keeps the first line of each name, so reads and writes of a duplicated key go to
    // the first one.
    void IndexKeys()
    {
        keys.clear();
        for (std::size_t i = 0; i < body.size(); ++i)
            if (body[i].kind == TLineKind::Key)
                keys.try_emplace(body[i].sUpper, i);
    }

    const TIniLine* FindKey(const std::string& upper) const
    {
        const auto at = keys.find(upper);
        return at == keys.end() ? nullptr : &body[at->second];
    }
};

// Owns the parsed lines; sectionIndex and each section's keys hold vector positions, so any
// insertion or erasure that shifts them is followed by a reindex.
struct TVemoMemIniFile::TImpl {
    std::string sFileName;
    std::vector<TIniLine> preamble;
    std::vector<TIniSection> sections;
    // The first section of each name, by the upper-cased name.
    std::unordered_map<std::string, std::size_t> sectionIndex;
    // Replaced by the first line end met in loaded text; a file without any line end, and a new
    // file, use the native one.
    std::string sLineEnd = std::string(kNativeLineEnd);
    bool bUtf8 = false;     // the file had a byte-order mark
    std::string sOrig;      // Text right after loading
    bool bTemplate = false; // write even when unchanged

    // Lines before the first header form the preamble; each header starts a section that collects
    // every line up to the next header, blank and comment lines included.
    void SetContent(std::string_view text)
    {
        preamble.clear();
        sections.clear();
        bool bLineEndSeen = false;
        for (TIniLine& line : ParseLines(text)) {
            if (!bLineEndSeen && !line.sEnd.empty()) {
                sLineEnd = line.sEnd;
                bLineEndSeen = true;
            }
            if (line.kind == TLineKind::Section)
                sections.push_back(TIniSection{std::move(line), {}, {}});
            else if (sections.empty())
                preamble.push_back(std::move(line));
            else
                sections.back().body.push_back(std::move(line));
        }
        for (TIniSection& section : sections)
            section.IndexKeys();
        IndexSections();
    }

    void Clear()
    {
        // The line-end style and bUtf8 stay, so a cleared file is written in the form the loaded
        // one had.
        preamble.clear();
        sections.clear();
        sectionIndex.clear();
    }

    void IndexSections()
    {
        sectionIndex.clear();
        // The first section of a name wins, as in IndexKeys; ReadSections still lists every
        // duplicate.
        for (std::size_t i = 0; i < sections.size(); ++i)
            sectionIndex.try_emplace(sections[i].header.sUpper, i);
    }

    // Each line's own text and end are joined, so Content returns a loaded text unchanged, mixed
    // line ends included.
    std::string Content() const
    {
        std::string out;
        const auto add = [&out](const TIniLine& line) {
            out += line.sText;
            out += line.sEnd;
        };
        for (const TIniLine& line : preamble)
            add(line);
        for (const TIniSection& section : sections) {
            add(section.header);
            for (const TIniLine& line : section.body)
                add(line);
        }
        return out;
    }

    TIniSection* FindSection(const std::string& section)
    {
        const auto at = sectionIndex.find(AnsiUpperCase(section));
        return at == sectionIndex.end() ? nullptr : &sections[at->second];
    }
    const TIniSection* FindSection(const std::string& section) const
    {
        return const_cast<TImpl*>(this)->FindSection(section);
    }

    const TIniLine* FindKey(const std::string& section, const std::string& key) const
    {
        const TIniSection* s = FindSection(section);
        return s == nullptr ? nullptr : s->FindKey(AnsiUpperCase(key));
    }

    // The file's last line, or null for an empty file.
    TIniLine* LastLine()
    {
        // A section without body lines ends with its header.
        if (!sections.empty())
            return sections.back().body.empty() ? &sections.back().header : &sections.back().body.back();
        return preamble.empty() ? nullptr : &preamble.back();
    }

    // A new line with the file's line end; placed last in the file, it takes over the missing
    // line end of a file that ended without one.
    TIniLine NewLine(std::string text, bool bLast)
    {
        TIniLine line = MakeLine(std::move(text), sLineEnd);
        // A file ending "k=1" without a line end gets the file's line end after "k=1" when a line
        // is added behind it, and the new line goes without one, so the file still ends without a
        // line end.
        if (TIniLine* last = LastLine(); bLast && last != nullptr && last->sEnd.empty()) {
            last->sEnd = sLineEnd;
            line.sEnd.clear();
        }
        return line;
    }

    void Write(const std::string& section, const std::string& key, const std::string& value)
    {
        TIniSection* target = FindSection(section);
        if (target != nullptr) {
            const auto at = target->keys.find(AnsiUpperCase(key));
            if (at != target->keys.end()) {
                TIniLine& line = target->body[at->second];
                if (line.sValue != value) {
                    // Only the value part of the line is replaced, keeping the key's spelling and
                    // spacing; an equal value leaves the line untouched.
                    line.sText = line.sText.substr(0, line.iValuePos) + value;
                    Classify(line);
                    line.sValue = value;
                }
                return;
            }
        } else {
            // A new section gets a blank line before it unless the file is empty or already ends
            // blank; its header is always appended as the file's last line.
            if (TIniLine* last = LastLine(); last != nullptr && !IsBlank(*last)) {
                TIniLine blank = NewLine("", true);
                (sections.empty() ? preamble : sections.back().body).push_back(std::move(blank));
            }
            TIniLine header = NewLine("[" + section + "]", true);
            sections.push_back(TIniSection{std::move(header), {}, {}});
            sectionIndex.try_emplace(sections.back().header.sUpper, sections.size() - 1);
            target = &sections.back();
        }
        // After the section's last line that is not blank.
        std::size_t at = target->body.size();
        while (at > 0 && IsBlank(target->body[at - 1]))
            --at;
        // Only a key that becomes the file's very last line takes over a missing final line end.
        const bool bLast = target == &sections.back() && at == target->body.size();
        target->body.insert(target->body.begin() + static_cast<std::ptrdiff_t>(at), NewLine(key + "=" + value, bLast));
        // A key appended at the end moves no other line, so it is added to the index alone;
        // otherwise the index is rebuilt.
        if (at + 1 == target->body.size())
            target->keys.try_emplace(AnsiUpperCase(key), at);
        else
            target->IndexKeys();
    }

    // A file that ended without a line end keeps ending so once its last lines are gone.
    void KeepMissingFinalLineEnd(bool bNoFinalEnd)
    {
        // With "[A]\nx=1\n[B]\ny=2" and no final end, erasing B leaves "x=1\n"; the flag taken
        // before the erase clears that end again.
        if (TIniLine* last = LastLine(); bNoFinalEnd && last != nullptr)
            last->sEnd.clear();
    }

    void EraseSections(const std::string& section)
    {
        const std::string upper = AnsiUpperCase(section);
        const TIniLine* last = LastLine();
        const bool bNoFinalEnd = last != nullptr && last->sEnd.empty();
        // Every section of that name goes, not only the first one that reads and writes find.
        std::erase_if(sections, [&](const TIniSection& s) { return s.header.sUpper == upper; });
        IndexSections();
        KeepMissingFinalLineEnd(bNoFinalEnd);
    }

    void EraseKey(const std::string& section, const std::string& key)
    {
        TIniSection* s = FindSection(section);
        if (s == nullptr)
            return;
        const auto at = s->keys.find(AnsiUpperCase(key));
        if (at == s->keys.end())
            return;
        const TIniLine* last = LastLine();
        const bool bNoFinalEnd = last != nullptr && last->sEnd.empty();
        // Only the indexed first key of the name is removed; a later duplicate then becomes the
        // one found.
        s->body.erase(s->body.begin() + static_cast<std::ptrdiff_t>(at->second));
        s->IndexKeys();
        KeepMissingFinalLineEnd(bNoFinalEnd);
    }

    void Save(const std::string& fileName) const
    {
        const std::string content = Content();
        // A file read with the mark stays UTF-8; a CP1252 file becomes UTF-8 with the mark once
        // its content holds a character CP1252 lacks, and is otherwise written back in CP1252.
        if (bUtf8 || !FitsCp1252(content))
            ReplaceFileContent(fileName, std::string(kUtf8Bom) + content);
        else
            ReplaceFileContent(fileName, Utf8ToCp1252(content));
    }
};

TVemoMemIniFile::TVemoMemIniFile(std::string fileName)
    : FImpl(std::make_unique<TImpl>())
{
    FImpl->sFileName = std::move(fileName);
    const std::string bytes = ReadWholeFile(FImpl->sFileName);
    if (StartsWith(bytes, kUtf8Bom)) {
        FImpl->bUtf8 = true;
        FImpl->SetContent(SanitizeUtf8(std::string_view(bytes).substr(kUtf8Bom.size())));
    } else {
        // Without the mark the bytes are taken as CP1252 and converted, so the lines are UTF-8 in
        // memory either way.
        FImpl->SetContent(Cp1252ToUtf8(bytes));
    }
    // Content reproduces the parsed text, so WriteIfChanged sees no change until a write or erase
    // alters a line.
    FImpl->sOrig = Text();
}

TVemoMemIniFile::~TVemoMemIniFile() = default;

const std::string& TVemoMemIniFile::FileName() const
{
    return FImpl->sFileName;
}

std::string TVemoMemIniFile::ReadString(const std::string& section, const std::string& key,
                                        const std::string& def) const
{
    const TIniLine* line = FImpl->FindKey(section, key);
    // The value is trimmed; a key that exists with an empty value returns "" rather than def.
    return line == nullptr ? def : line->sValue;
}

void TVemoMemIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    FImpl->Write(section, key, value);
}

int TVemoMemIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const
{
    // A missing key or a text that ParseIniInteger rejects gives def.
    return ParseIniInteger(ReadString(section, key, "")).value_or(def);
}

void TVemoMemIniFile::WriteInteger(const std::string& section, const std::string& key, int value)
{
    WriteString(section, key, IntToStr(value));
}

bool TVemoMemIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const
{
    const std::string text = ReadString(section, key, def ? "true" : "false");
    // A missing key passes def's text on to StrToBoolEx, while an existing key with an empty value
    // returns def directly.
    return text.empty() ? def : StrToBoolEx(text);
}

void TVemoMemIniFile::WriteBool(const std::string& section, const std::string& key, bool value)
{
    // Booleans are written as "1" and "0".
    WriteString(section, key, value ? "1" : "0");
}

double TVemoMemIniFile::ReadFloat(const std::string& section, const std::string& key, double def) const
{
    const std::string text = ReadString(section, key, "");
    if (text.empty())
        return def;
    // An empty value or one that ParseStoredFloat rejects gives def.
    return ParseStoredFloat(text).value_or(def);
}

void TVemoMemIniFile::WriteFloat(const std::string& section, const std::string& key, double value)
{
    WriteString(section, key, StoredFloatText(value));
}

std::string TVemoMemIniFile::ReadStringQuoted(const std::string& section, const std::string& key,
                                              const std::string& def, char quote) const
{
    const std::string text = ReadString(section, key, def);
    if (text.size() == 2 && text[0] == quote && text[1] == quote)
        return {};
    return DequotedStr(text, quote);
}

void TVemoMemIniFile::WriteStringQuoted(const std::string& section, const std::string& key, const std::string& value,
                                        char quote)
{
    const std::string q(1, quote);
    // With '"' the value a"b is written as "a""b", which ReadStringQuoted turns back into a"b.
    WriteString(section, key, q + ReplaceAll(value, q, q + q) + q);
}

bool TVemoMemIniFile::SectionExists(const std::string& section) const
{
    return FImpl->FindSection(section) != nullptr;
}

bool TVemoMemIniFile::ValueExists(const std::string& section, const std::string& key) const
{
    return FImpl->FindKey(section, key) != nullptr;
}

std::vector<std::string> TVemoMemIniFile::ReadSections() const
{
    std::vector<std::string> names;
    // All sections in file order, duplicates included.
    for (const TIniSection& s : FImpl->sections)
        names.push_back(s.header.sName);
    return names;
}

std::vector<std::string> TVemoMemIniFile::ReadSection(const std::string& section) const
{
    std::vector<std::string> names;
    // Only the first section of the name is listed, its key names in file order and spelling.
    if (const TIniSection* s = FImpl->FindSection(section))
        for (const TIniLine& line : s->body)
            if (line.kind == TLineKind::Key)
                names.push_back(line.sName);
    return names;
}

std::vector<std::string> TVemoMemIniFile::ReadSectionValues(const std::string& section) const
{
    std::vector<std::string> entries;
    if (const TIniSection* s = FImpl->FindSection(section))
        for (const TIniLine& line : s->body)
            if (line.kind == TLineKind::Key)
                entries.push_back(line.sName + "=" + line.sValue);
    return entries;
}

void TVemoMemIniFile::EraseSection(const std::string& section)
{
    FImpl->EraseSections(section);
}

void TVemoMemIniFile::DeleteKey(const std::string& section, const std::string& key)
{
    FImpl->EraseKey(section, key);
}

std::string TVemoMemIniFile::Text() const
{
    return FImpl->Content();
}

void TVemoMemIniFile::SetText(const std::string& text)
{
    // A text of only blanks removes every line; any other is parsed like a loaded file, taking its
    // first line end as the file's.
    if (Trim(text).empty())
        FImpl->Clear();
    else
        FImpl->SetContent(text);
}

TVemoMemIniFile::TWriteOutcome TVemoMemIniFile::WriteIfChanged(bool bOverReadOnly)
{
    // Unchanged text is not written unless the file was marked a template; the default outcome is
    // returned without touching the disk.
    if (!FImpl->bTemplate && Text() == FImpl->sOrig)
        return {};
    // The file is written under the name it was read from: a "cleaned" name would be another
    // file, perhaps one that belongs to something else.
    const std::string& name = FImpl->sFileName;
    // A missing name and a read-only folder refuse; a read-only file is written only when the
    // caller agrees by passing bOverReadOnly.
    switch (CheckWritable(name)) {
    case TWriteCheck::NoName:
        return {TWriteOutcome::Refused, "Die Datei hat keinen Namen und kann daher nicht geschrieben werden!"};
    case TWriteCheck::DirReadOnly:
        return {TWriteOutcome::Refused, name + ":\r\nDas Verzeichnis der Datei ist schreibgeschützt!"};
    case TWriteCheck::FileReadOnly: {
        if (!bOverReadOnly)
            return {TWriteOutcome::ReadOnly, name +
                                                 ":\r\nDie Datei ist schreibgeschützt. Soll der Schreibschutz zum "
                                                 "Schreiben entfernt werden?"};
        if (!AddOwnerWrite(name))
            return {TWriteOutcome::Refused, name + ":\r\nDer Schreibschutz konnte nicht entfernt werden!"};
        // The restorer clears the owner's write bit again after Save, also when Save throws.
        const TReadOnlyRestorer restorer(name);
        FImpl->Save(name);
        return {};
    }
    case TWriteCheck::Writable: break;
    }
    FImpl->Save(name);
    return {};
}

TVemoMemIniFile::TWriteOutcome TVemoMemIniFile::UpdateFile()
{
    return WriteIfChanged(false);
}

TVemoMemIniFile::TWriteOutcome TVemoMemIniFile::UpdateFileOverReadOnly()
{
    return WriteIfChanged(true);
}

void TVemoMemIniFile::UpdateFileOrRaise()
{
    // Any outcome that Cause turns into a text becomes an EFileError carrying that text.
    if (const std::string cause = Cause(WriteIfChanged(false)); !cause.empty())
        throw EFileError(cause);
}

std::string TVemoMemIniFile::Cause(const TWriteOutcome& outcome) const
{
    switch (outcome.kind) {
    case TWriteOutcome::Written: return {};
    case TWriteOutcome::ReadOnly: return FImpl->sFileName + ": Die Datei ist schreibgeschützt.";
    case TWriteOutcome::Refused: break;
    }
    // The "\r\n" in the refusal texts becomes a blank so that the cause stays on one line.
    return ReplaceAll(outcome.sText, "\r\n", " ");
}

TVemoMemIniFile::TWriteOutcome TVemoMemIniFile::SaveAsTemplate()
{
    // bTemplate makes UpdateFile write under the new name even when nothing changed; a read-only
    // file there is refused as in UpdateFile.
    FImpl->sFileName = Set_PatternPath(FImpl->sFileName, true);
    FImpl->bTemplate = true;
    return UpdateFile();
}

void RemoveWriteProbeLeftover(const std::string& dir)
{
    std::error_code ec;
    const fs::path probe = fs::path(dir) / kProbeName;
    // symlink_status does not follow a link, so only a regular file of that name is removed;
    // errors are swallowed through ec.
    if (fs::is_regular_file(fs::symlink_status(probe, ec)))
        fs::remove(probe, ec);
}

} // namespace nimbora
