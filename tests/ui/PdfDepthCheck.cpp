// SPDX-License-Identifier: GPL-3.0-or-later
#include "PdfDepthCheck.h"

#include "PdfReadBack.h"
#include "TestSupport.h"
#include "frame/NumberText.h"
#include "frame/StringUtils.h"
#include "frame/ZipArchive.h"

namespace nimbora::test {

// The last line of the 60-minute file that starts with the tile text and a semicolon is used, so
// "4901" does not match a line of "49011". If no line matches, the function returns early.
std::string SixtyMinuteRowMismatch(const std::string& pdf, const std::string& tileText, const TFormatSettings& fs)
{
    const std::string name = "StatRR_KOSTRA-DWD-2010R_D0060.csv";
    std::string line;
    for (const std::string& l : SplitLines(TZipArchive(Data2010R(name + ".zip")).ReadEntry(name)))
        if (StartsWith(l, tileText + ";"))
            line = l;
    if (line.empty())
        return "no line of tile " + tileText + " in " + name;
    std::vector<std::string> depths = SplitString(line, ";");
    // The first field is the tile itself; only the depths remain.
    depths.erase(depths.begin());
    std::string row;
    // The last layout line that starts with "60 min" after trimming is the row. If there is none,
    // the row stays empty and the first depth is reported missing.
    for (const std::string& l : SplitLines(PdfLayoutText(pdf)))
        if (StartsWith(Trim(l), "60 min"))
            row = l;
    std::size_t at = 0;
    for (const std::string& depth : depths) {
        // Each depth is converted with PointNumber and formatted with one decimal in `fs`,
        // matching what the table prints.
        const std::string cell = FormatFixed(PointNumber(depth), 1, fs);
        // Each search starts where the previous cell was found, so the cells must appear in the
        // row in the file's order.
        at = row.find(cell, at);
        if (at == std::string::npos)
            return cell + " is missing in the row \"" + row + "\"";
    }
    return {};
}

} // namespace nimbora::test
