// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tile workbook of a generated edition, in the 2020 layout.
#include <cstdint>
#include <string>

namespace nimbora {

// Writes an .xlsx whose xl/worksheets/sheet2.xml lists every tile of the N x N grid: header in
// row 1, then column (B), row (C), tile number (D) and the corners NW, SW, SE, NE as longitude
// and latitude (E to L), in ascending tile order.
void WriteGenWorkbook(const std::string& path, std::int32_t iGridSize);

} // namespace nimbora
