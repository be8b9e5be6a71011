// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Collects the cells of one worksheet row that lie in the columns a reader asks for.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace nimbora {

class TRowCells {
public:
    // A row is tracked in one 64-bit mask.
    static constexpr std::size_t kMaxFields = 64;

    // One field per wanted column, given by its letters ("B", "AA"); the texts must outlive the
    // object. Raises Exception for more than kMaxFields columns.
    explicit TRowCells(std::vector<std::string_view> columns);

    // Starts a row with its "r" text.
    void Begin(std::string_view rowNumber);
    // A cell that has a "v" child: its reference and the text of "v". The first field whose
    // letters and the row number make up the reference takes it; the text must stay valid until
    // the row has been used.
    void Cell(std::string_view ref, std::string_view value);

    std::string_view RowNumber() const { return FRowNumber; }
    // Whether every field got a value in this row.
    bool Complete() const { return FFound == FAllFields; }
    std::string_view Value(std::size_t field) const { return FValues[field]; }

private:
    std::vector<std::string_view> FLetters;
    // The field of each one-letter column (the first that names it), or -1.
    std::array<signed char, 256> FFieldOfLetter;
    std::string_view FRowNumber;
    std::vector<std::string_view> FValues;
    std::uint64_t FFound = 0;
    std::uint64_t FAllFields = 0;
};

} // namespace nimbora
