// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An ini file held in memory: read as a whole when opened, written back by UpdateFile only when
// its content changed. Section and key names compare without regard to case; the file's own
// lines (comments, blank lines, order, line ends) are kept, so that saving changes only the
// lines of keys that changed.
//
// Encoding: a file that starts with a UTF-8 byte-order mark is UTF-8; any other file is
// Windows-1252. Content that Windows-1252 cannot hold is saved as UTF-8 with a byte-order mark.
#include <memory>
#include <string>
#include <vector>

namespace nimbora {

class TVemoMemIniFile {
public:
    // Loads the file; a missing or unreadable file gives an empty content.
    explicit TVemoMemIniFile(std::string fileName);
    ~TVemoMemIniFile();
    TVemoMemIniFile(const TVemoMemIniFile&) = delete;
    TVemoMemIniFile& operator=(const TVemoMemIniFile&) = delete;

    const std::string& FileName() const;

    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    // Decimal (or "$"/"0x" hexadecimal) integer; the default when missing or not a number.
    int ReadInteger(const std::string& section, const std::string& key, int def) const;
    void WriteInteger(const std::string& section, const std::string& key, int value);
    // Empty value: the default; otherwise StrToBoolEx of the text.
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;
    void WriteBool(const std::string& section, const std::string& key, bool value); // "1" / "0"
    // Floats in the stored form (StoredText.h): written with a decimal comma, read with a comma
    // or a point; the default when missing or not a number.
    double ReadFloat(const std::string& section, const std::string& key, double def) const;
    void WriteFloat(const std::string& section, const std::string& key, double value);
    // A text quoted with `quote`: two quotes alone give empty; one level of quoting is removed.
    std::string ReadStringQuoted(const std::string& section, const std::string& key, const std::string& def,
                                 char quote) const;
    void WriteStringQuoted(const std::string& section, const std::string& key, const std::string& value, char quote);

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;
    std::vector<std::string> ReadSections() const;
    // The key names of a section, in file order.
    std::vector<std::string> ReadSection(const std::string& section) const;
    // The entries of a section as "name=value" lines, in file order.
    std::vector<std::string> ReadSectionValues(const std::string& section) const;
    void EraseSection(const std::string& section);
    void DeleteKey(const std::string& section, const std::string& key);

    // The whole content as ini text (UTF-8, the file's line ends).
    std::string Text() const;
    // An empty or blank text clears the content; otherwise the text replaces it.
    void SetText(const std::string& text);

    // What a write came to. Written also when nothing had changed; Refused when the name is
    // empty, the folder cannot be written or a file's protection could not be removed; ReadOnly
    // when the file is write-protected and was left alone. sText says it, fit to be shown (for
    // ReadOnly the question whether to remove the protection).
    struct TWriteOutcome {
        enum TKind { Written, Refused, ReadOnly } kind = Written;
        std::string sText;
        explicit operator bool() const { return kind == Written; }
    };
    // Writes the file when its content changed (or SaveAsTemplate asked for it), always under
    // the name it was opened with. Nothing is shown or asked: the outcome says what happened, for
    // the caller to tell. The file is written to a temporary file beside it and renamed over the
    // old one, so a failed write never leaves a truncated file; an error of that write, and a
    // name that stands for a folder, a device or a pipe, raise EFileError.
    TWriteOutcome UpdateFile();
    // UpdateFile over a write-protected file (the user agreed): the protection is removed for
    // the write and put back afterwards.
    TWriteOutcome UpdateFileOverReadOnly();
    // UpdateFile that raises EFileError with the file's name and the cause when it did not write.
    void UpdateFileOrRaise();
    // Why `outcome` wrote nothing, on one line with the file's name, fit for an error message;
    // empty for a write.
    std::string Cause(const TWriteOutcome& outcome) const;
    // Moves the file name into the template folder and writes even when unchanged.
    TWriteOutcome SaveAsTemplate();

private:
    TWriteOutcome WriteIfChanged(bool bOverReadOnly);

    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// Removes the write probe "chk.tmp" that a run killed while saving an ini left in `dir`. Only for
// a folder that no other process saves into meanwhile (the locked data folder).
void RemoveWriteProbeLeftover(const std::string& dir);

} // namespace nimbora
