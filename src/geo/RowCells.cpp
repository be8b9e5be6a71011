/*
 * Receives a worksheet row cell by cell: Begin with its row number, Cell for each cell that has a
 * value, End to append the tile. The field letters, the row number and the cell values are held
 * only as views, so the layout and every text passed to Begin and Cell must stay alive until End
 * returns. A row is complete when each of the ten fields has set its bit in FFound.
 */
#include "RowCells.h"

#include <limits>
#include <string>

#include "SheetDataReader.h"
#include "frame/Errors.h"
#include "frame/NumberText.h"

namespace nimbora {

TRowCells::TRowCells(const TKOSTRA_SheetData& layout, const TFormatSettings& fs)
    : FLetters{layout.sCol,  layout.sRow,  layout.sNW_x, layout.sNW_y, layout.sSW_x,
               layout.sSW_y, layout.sSE_x, layout.sSE_y, layout.sNE_x, layout.sNE_y}
    , FFormat(fs)
{
    FFieldOfLetter.fill(-1);
    // Runs from the last field down, so that when several fields name the same single letter, the
    // lowest field's index is the one left in the table.
    for (std::size_t k = kFieldCount; k-- > 0;)
        if (FLetters[k].size() == 1)
            FFieldOfLetter[static_cast<unsigned char>(FLetters[k][0])] = static_cast<signed char>(k);
}

void TRowCells::Begin(std::string_view rowNumber)
{
    FRowNumber = rowNumber;
    FHeader = rowNumber == "1";
    FFound = 0;
}

void TRowCells::Cell(std::string_view ref, std::string_view value)
{
    // A reference such as "C42" in row "42" leaves the column "C"; a reference that does not end
    // in the row number is ignored.
    if (FHeader || ref.size() < FRowNumber.size() || ref.substr(ref.size() - FRowNumber.size()) != FRowNumber)
        return;
    const std::string_view column = ref.substr(0, ref.size() - FRowNumber.size());
    if (column.size() == 1) {
        const int k = FFieldOfLetter[static_cast<unsigned char>(column[0])];
        if (k >= 0) {
            FValues[static_cast<std::size_t>(k)] = value;
            FFound |= 1u << k;
        }
        return;
    }
    for (std::size_t k = 0; k < kFieldCount; ++k) {
        if (column == FLetters[k]) {
            FValues[k] = value;
            FFound |= 1u << k;
            return;
        }
    }
}

void TRowCells::End(std::vector<TTileEntry>& tiles) const
{
    constexpr unsigned kAllFields = (1u << kFieldCount) - 1;
    if (FHeader || FFound != kAllFields)
        return;
    const std::int32_t col = StrToInt(FValues[0]);
    const std::int32_t row = StrToInt(FValues[1]);
    // Computed in 64 bits so that a large row cannot overflow before the range check: column 7 and
    // row 42 give tile 42007.
    const std::int64_t tile = std::int64_t{col} + 1000 * std::int64_t{row};
    if (tile < std::numeric_limits<std::int32_t>::min() || tile > std::numeric_limits<std::int32_t>::max())
        throw EConvertError("Spalte " + std::to_string(col) + " und Zeile " + std::to_string(row) +
                            " ergeben keine gültige Kachelnummer");
    const auto corner = [&](std::size_t x, std::size_t y) {
        return TCADVec2{ParseCornerValue(FValues[x], FFormat), ParseCornerValue(FValues[y], FFormat)};
    };
    // The pairs are NW, SW, SE and NE in the order of FLetters, and they fill TopLeft, BottomLeft,
    // BottomRight and TopRight.
    tiles.push_back({static_cast<std::int32_t>(tile), TKRect{corner(2, 3), corner(4, 5), corner(6, 7), corner(8, 9)}});
}

} // namespace nimbora
