// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A data line read without allocating, for reading a whole edition: most lines are plain (digits
// with a decimal point, ";" between them), and those are read here at memory speed; any other
// line is left to ReadFirstLine, which says exactly what it gives.
#include <cstdint>
#include <vector>

#include "rain/DatasetLines.h"

namespace nimbora::dataset {

class TPlainLineReader {
public:
    // `columns`: the header's uncertainty columns.
    explicit TPlainLineReader(const TUncertaintyColumns& columns);

    // Reads the nine depths (and, where the header has their columns, the uncertainties) of the
    // line whose fields start at `fields`; `last` is the text's end and must be readable (the NUL
    // of a std::string). Returns where the fields end (at a line break or `last`), or nullptr when
    // the line is not plain: a field read that is not digits with at most one decimal separator
    // ("." or ",") and digits on both sides of it, or has more than six significant digits or 15
    // decimals; a "-" anywhere in the fields; fewer fields than are read; an uncertainty above
    // 100. For a plain line ReadFirstLine gives the same values and no warning, and each value's
    // float gives it back through the float's shortest text (WidenFloat).
    const char* Read(const char* fields, const char* last, float* depths, float* uncertainties) const;

private:
    // For each field up to the last one read: the return period whose uncertainty it holds, or -1.
    std::vector<std::int8_t> FUncertaintyOf;
};

// The double of a float's shortest decimal text: 12.3f gives 12.3, as the text "12.3" parses.
double WidenFloat(float f);

} // namespace nimbora::dataset
