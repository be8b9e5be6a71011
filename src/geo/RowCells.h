#pragma once
// Collects the cells of one worksheet row that the edition's layout names and turns a complete
// row into a tile.
#include <array>
#include <string_view>
#include <vector>

#include "TileGrid.h"
#include "TileIndex.h"
#include "frame/FormatSettings.h"

namespace nimbora {

class TRowCells {
public:
    TRowCells(const TKOSTRA_SheetData& layout, const TFormatSettings& fs);

    // Starts a row with its "r" text; the header row "1" collects nothing.
    void Begin(std::string_view rowNumber);
    // A cell that has a "v" child: its reference and the text of "v". The first layout field
    // whose letters and the row number make up the reference takes it.
    void Cell(std::string_view ref, std::string_view value);
    // Appends the row's tile when all ten fields were found. Raises EConvertError for a column
    // or row that is no whole number or a tile number beyond 32 bits.
    void End(std::vector<TTileEntry>& tiles) const;

private:
    static constexpr std::size_t kFieldCount = 10;
    std::array<std::string_view, kFieldCount> FLetters;
    // The field of each one-letter column (the first that names it), or -1.
    std::array<signed char, 256> FFieldOfLetter;
    const TFormatSettings& FFormat;
    std::string_view FRowNumber;
    bool FHeader = false;
    std::array<std::string_view, kFieldCount> FValues;
    unsigned FFound = 0;
};

} // namespace nimbora
