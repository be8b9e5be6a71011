// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The results window's table of a site: one row per duration of the edition, one column per
// return period, holding the depths or what is derived from them. The same rows go to the
// screen, the clipboard and the CSV file, so that what is copied or saved is what is shown.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/EditionCatalogue.h"
#include "frame/FormatSettings.h"
#include "workflow/SiteResults.h"

namespace nimbora {

// What the table holds.
enum class TResultsKind {
    Depth,            // hN in mm as the edition gives it, without class factor
    RainYield,        // RN = hN x 166.67 / D in l/(s·ha), of the same hN
    ClassValue,       // the depth the site's exports print for its class factor
    LowerUncertainty, // hN · (1 - UC/100), not below 0
    UpperUncertainty, // hN · (1 + UC/100)
};

// The kinds a site's table can show: the uncertainty ranges only where the edition has them.
std::vector<TResultsKind> ResultsKinds(bool bWithUncertainty);
// The kind's name for a choice list, e.g. "Regenspende RN [l/(s·ha)]".
std::string ResultsKindCaption(TResultsKind kind);
// What the values are, one line under the table; names the class factor for ClassValue.
std::string ResultsKindNote(TResultsKind kind, TKClassFactor cf);

using TResultsRow = std::array<std::optional<double>, kReturnPeriods.size()>;

struct TResultsTable {
    TResultsKind kind = TResultsKind::Depth;
    std::vector<std::int32_t> durations;
    // One per duration; an empty value is missing (no depth, or no uncertainty for it).
    std::vector<TResultsRow> rows;
};

// The table of `kind` for the site's depths. Rain yields are rounded to one decimal as the XML
// rounds them (halves to even); the depths keep their digits and are rounded where they are shown,
// as the PDF rounds them (halves away from zero).
TResultsTable SiteResultsTable(const TSiteDepths& site, TResultsKind kind);

// Whether the site's depths carry uncertainties.
bool HasUncertainties(const TSiteDepths& site);

// The text of a table cell as shown: column 0 the duration in minutes ("60"), columns 1 to 9 the
// value in `fs`'s decimal separator with one decimal, kMissingCell where it is missing.
inline constexpr const char* kMissingCell = "—";
std::string ResultsCellText(const TResultsTable& table, std::size_t iRow, std::size_t iColumn,
                            const TFormatSettings& fs);
// The header of column `iColumn`: "D [min]", then "T = 1 a" ... "T = 100 a".
std::string ResultsColumnHeader(std::size_t iColumn);
inline constexpr std::size_t kResultsColumns = kReturnPeriods.size() + 1;

// The whole table as tab-separated text, as it goes to the clipboard: the header row, then one
// row per duration exactly as shown; lines end in "\n".
std::string ResultsTableText(const TResultsTable& table, const TFormatSettings& fs);

// The CSV file of the table for the user's spreadsheet: UTF-8 with a byte-order mark (which
// spreadsheet programs on Windows need to read the umlauts of a site's name), "#" lines naming
// what the values are, the site, the tile, the edition and the source, then the header row and
// the rows separated by ";" with `fs`'s decimal separator; a missing value is an empty field, so
// that no spreadsheet takes it for a number.
std::string ResultsCsv(const TSiteDepths& site, const TResultsTable& table, const TFormatSettings& fs);
// Writes ResultsCsv into `sPath` so that it is never seen half-written; raises EFileError.
void WriteResultsCsv(const std::string& sPath, const TSiteDepths& site, const TResultsTable& table,
                     const TFormatSettings& fs);

} // namespace nimbora
