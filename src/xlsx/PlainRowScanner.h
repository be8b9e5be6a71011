// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads a worksheet row written in the plain form spreadsheet programs use, without a parser's
// tree: ASCII names, quoted attribute values and element texts without '<' or '&', cells whose
// children hold only text. Anything else is left to the XML parser.
#include <string_view>

#include "RowCells.h"

namespace nimbora {

// True when `row` is exactly one element in the plain form; its "r" and its cells with a "v"
// child then went to `cells`, with the values the XML parser would give. False leaves `cells`
// undefined and says nothing about whether the row is well-formed.
bool ScanPlainRow(std::string_view row, TRowCells& cells);

} // namespace nimbora
