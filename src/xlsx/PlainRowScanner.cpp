// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlainRowScanner.h"

namespace nimbora {

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Only ASCII names pass, and '-', '.' or a digit may not start one; a name that fails here makes
// the scan give up, so the row goes to the XML parser instead.
bool IsNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

bool IsNameChar(char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// No method backs up after a failed match; the scanner functions return false for the whole row as
// soon as a step they need fails.
class TCursor {
public:
    explicit TCursor(std::string_view s)
        : FPos(s.data())
        , FEnd(s.data() + s.size())
    {
    }

    bool AtEnd() const { return FPos == FEnd; }

    // The result tells whether any white space was passed, which Attributes needs because an
    // attribute must be separated from what comes before it.
    bool SkipSpace()
    {
        const char* start = FPos;
        while (FPos != FEnd && IsSpace(*FPos))
            ++FPos;
        return FPos != start;
    }

    bool Eat(char c)
    {
        if (FPos == FEnd || *FPos != c)
            return false;
        ++FPos;
        return true;
    }

    bool EatEndTagOpen()
    {
        // The length test comes first so that FPos[1] is never read past FEnd.
        if (FEnd - FPos < 2 || FPos[0] != '<' || FPos[1] != '/')
            return false;
        FPos += 2;
        return true;
    }

    bool Name(std::string_view& name)
    {
        const char* start = FPos;
        if (FPos == FEnd || !IsNameStart(*FPos))
            return false;
        while (FPos != FEnd && IsNameChar(*FPos))
            ++FPos;
        name = std::string_view(start, static_cast<std::size_t>(FPos - start));
        return true;
    }

    // The attributes of a start tag up to and including its '>' or "/>"; `r` is the value of
    // the first attribute named r (empty when there is none).
    bool Attributes(std::string_view& r, bool& selfClosed)
    {
        r = {};
        bool haveR = false;
        for (;;) {
            // spaced is about the white space before this token: in `<c r="A1" t="n">` both names
            // follow a space, while in `<c r="A1"t="n">` the second name has none and the scan
            // fails.
            const bool spaced = SkipSpace();
            if (Eat('>')) {
                selfClosed = false;
                return true;
            }
            if (FEnd - FPos >= 2 && FPos[0] == '/' && FPos[1] == '>') {
                FPos += 2;
                selfClosed = true;
                return true;
            }
            std::string_view name;
            if (!spaced || !Name(name))
                return false;
            SkipSpace();
            if (!Eat('='))
                return false;
            SkipSpace();
            if (FPos == FEnd || (*FPos != '"' && *FPos != '\''))
                return false;
            const char quote = *FPos++;
            const char* start = FPos;
            while (FPos != FEnd && *FPos != quote) {
                // A '<' may not appear in a value, and '&' would need entity decoding, which this
                // scanner does not do; both send the row to the parser, so every value handed out
                // is the raw text the parser would also give.
                if (*FPos == '<' || *FPos == '&')
                    return false;
                ++FPos;
            }
            if (FPos == FEnd)
                return false;
            const std::string_view value(start, static_cast<std::size_t>(FPos - start));
            ++FPos;
            // haveR, not an empty r, marks that r was seen, because an empty value is legal and a
            // later r must not replace it.
            if (!haveR && name == "r") {
                r = value;
                haveR = true;
            }
        }
    }

    // Character data up to the next '<'; the parser drops text made of white space only.
    bool Text(std::string_view& text)
    {
        const char* start = FPos;
        bool blank = true;
        while (FPos != FEnd && *FPos != '<') {
            // An entity reference would need decoding, so the plain scan stops here.
            if (*FPos == '&')
                return false;
            // blank stays true only while every byte is white space: "\n  " between two tags gives
            // an empty text, while " 12" keeps its space.
            blank = blank && IsSpace(*FPos);
            ++FPos;
        }
        text = blank ? std::string_view() : std::string_view(start, static_cast<std::size_t>(FPos - start));
        return true;
    }

    bool EndTag(std::string_view name)
    {
        std::string_view closing;
        // The closing name must equal the opening one, and white space is allowed only between the
        // name and '>'.
        if (!EatEndTagOpen() || !Name(closing) || closing != name)
            return false;
        SkipSpace();
        return Eat('>');
    }

private:
    const char* FPos;
    const char* FEnd;
};

// A child of a cell: an element with text only. Gives its name and text.
bool ScanCellChild(TCursor& c, std::string_view& name, std::string_view& text)
{
    std::string_view ignored;
    bool selfClosed = false;
    // A child's attributes are read only to reach the end of its start tag; their r value is
    // dropped.
    if (!c.Eat('<') || !c.Name(name) || !c.Attributes(ignored, selfClosed))
        return false;
    text = {};
    // With nested markup this fails: for `<is><t>x</t></is>`, Text stops at once at the '<' of
    // `<t>`, and EndTag finds no "</" there.
    return selfClosed || (c.Text(text) && c.EndTag(name));
}

bool ScanCell(TCursor& c, TRowCells& cells)
{
    std::string_view name;
    std::string_view ref;
    bool selfClosed = false;
    if (!c.Eat('<') || !c.Name(name) || !c.Attributes(ref, selfClosed))
        return false;
    // A self-closed cell has no v child, so it never reaches cells.Cell.
    if (selfClosed)
        return true;
    bool haveV = false;
    std::string_view v;
    for (;;) {
        c.SkipSpace();
        if (c.EndTag(name))
            break;
        std::string_view childName;
        std::string_view text;
        if (!ScanCellChild(c, childName, text))
            return false;
        // Only the first v child is kept; other text-only children, such as a formula, are read
        // and then dropped.
        if (!haveV && childName == "v") {
            haveV = true;
            v = text;
        }
    }
    if (haveV)
        cells.Cell(ref, v);
    return true;
}

} // namespace

bool ScanPlainRow(std::string_view row, TRowCells& cells)
{
    TCursor c(row);
    std::string_view name;
    std::string_view r;
    bool selfClosed = false;
    // The element's name is not checked; whatever it is must be matched by the end tag at the
    // close of the row.
    if (!c.Eat('<') || !c.Name(name) || !c.Attributes(r, selfClosed))
        return false;
    // Begin resets the found mask before any cell is scanned, so a row that fails later leaves
    // cells partly filled.
    cells.Begin(r);
    if (!selfClosed) {
        for (;;) {
            c.SkipSpace();
            if (c.EndTag(name))
                break;
            if (!ScanCell(c, cells))
                return false;
        }
    }
    // No white space is skipped after the end tag, so `<row r="1"/>\n` is not in the plain form
    // and goes to the parser.
    return c.AtEnd();
}

} // namespace nimbora
