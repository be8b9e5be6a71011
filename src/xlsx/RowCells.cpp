// SPDX-License-Identifier: GPL-3.0-or-later
#include "RowCells.h"

#include <string>

#include "frame/Errors.h"
#include "frame/NumberText.h"

namespace nimbora {

TRowCells::TRowCells(std::vector<std::string_view> columns)
    : FLetters(std::move(columns))
    , FValues(FLetters.size())
{
    if (FLetters.size() > kMaxFields)
        throw Exception("Zu viele Spalten für eine Arbeitsblattzeile: " + IntToStr(FLetters.size()));
    // Shifting a 64-bit one by 64 is undefined, so a full set of 64 fields takes the all-ones mask
    // directly; with 3 columns the mask is (1 << 3) - 1, binary 111.
    FAllFields = FLetters.size() == kMaxFields ? ~std::uint64_t{0} : (std::uint64_t{1} << FLetters.size()) - 1;
    FFieldOfLetter.fill(-1);
    // Walking k downwards lets a lower field overwrite a higher one, so a letter listed twice maps
    // to its first field.
    for (std::size_t k = FLetters.size(); k-- > 0;)
        if (FLetters[k].size() == 1)
            FFieldOfLetter[static_cast<unsigned char>(FLetters[k][0])] = static_cast<signed char>(k);
}

void TRowCells::Begin(std::string_view rowNumber)
{
    FRowNumber = rowNumber;
    FFound = 0;
}

void TRowCells::Cell(std::string_view ref, std::string_view value)
{
    // The reference must end with the row number: for row "12", "AB12" leaves the column "AB",
    // while "A7" does not end in "12" and is ignored.
    if (ref.size() < FRowNumber.size() || ref.substr(ref.size() - FRowNumber.size()) != FRowNumber)
        return;
    const std::string_view column = ref.substr(0, ref.size() - FRowNumber.size());
    if (column.size() == 1) {
        const int k = FFieldOfLetter[static_cast<unsigned char>(column[0])];
        if (k >= 0) {
            FValues[static_cast<std::size_t>(k)] = value;
            FFound |= std::uint64_t{1} << k;
        }
        return;
    }
    // Longer column names are found by comparing with each field in order, so the first field with
    // those letters wins here as well.
    for (std::size_t k = 0; k < FLetters.size(); ++k) {
        if (column == FLetters[k]) {
            FValues[k] = value;
            FFound |= std::uint64_t{1} << k;
            return;
        }
    }
}

} // namespace nimbora
