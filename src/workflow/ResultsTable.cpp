// SPDX-License-Identifier: GPL-3.0-or-later
#include "workflow/ResultsTable.h"

#include <algorithm>

#include "core/ClassBounds.h"
#include "core/RainYield.h"
#include "export/UncertaintyTable.h"
#include "frame/NumberText.h"
#include "frame/ReplacingFile.h"
#include "geo/Tolerance.h"

namespace nimbora {

namespace {

std::optional<double> CellValue(const TKOSTRA_Values& v, TResultsKind kind, TKClassFactor cf)
{
    switch (kind) {
    case TResultsKind::Depth: return v.d_hN;
    case TResultsKind::RainYield: return RainYield(v.dDuration, v.d_hN);
    case TResultsKind::ClassValue: return PrintedDepth(v.d_hN, cf);
    case TResultsKind::LowerUncertainty:
    case TResultsKind::UpperUncertainty:
        // Without an uncertainty in the dataset, both bounds stay empty and the cell shows as
        // missing.
        if (!v.dUncertainty)
            return std::nullopt;
        return UncertaintyBound(v.d_hN, *v.dUncertainty, kind == TResultsKind::LowerUncertainty);
    }
    // Only reached for a value outside the listed enumerators.
    return std::nullopt;
}

std::string CsvLine(const TResultsTable& table, std::size_t iRow, const TFormatSettings& fs)
{
    // kMissingCell becomes an empty field, e.g. a row "60;;" with two empty values after the
    // duration.
    std::string line;
    for (std::size_t c = 0; c < kResultsColumns; ++c) {
        if (c > 0)
            line += ';';
        const std::string cell = ResultsCellText(table, iRow, c, fs);
        if (cell != kMissingCell)
            line += cell;
    }
    return line + "\n";
}

// A "#" line stays one line whatever a site's name holds.
std::string OneLine(std::string text)
{
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text;
}

} // namespace

std::vector<TResultsKind> ResultsKinds(bool bWithUncertainty)
{
    // The order here is the order of the choice list, and the uncertainty kinds always come last.
    std::vector<TResultsKind> kinds{TResultsKind::Depth, TResultsKind::RainYield, TResultsKind::ClassValue};
    if (bWithUncertainty)
        kinds.insert(kinds.end(), {TResultsKind::LowerUncertainty, TResultsKind::UpperUncertainty});
    return kinds;
}

std::string ResultsKindCaption(TResultsKind kind)
{
    switch (kind) {
    case TResultsKind::Depth: return "Niederschlagshöhe hN [mm]";
    case TResultsKind::RainYield: return "Regenspende RN [l/(s·ha)]";
    case TResultsKind::ClassValue: return "Klassenwert hN [mm]";
    case TResultsKind::LowerUncertainty: return "Unsicherheitsbereich, untere Grenze [mm]";
    case TResultsKind::UpperUncertainty: return "Unsicherheitsbereich, obere Grenze [mm]";
    }
    return {};
}

std::string ResultsKindNote(TResultsKind kind, TKClassFactor cf)
{
    switch (kind) {
    case TResultsKind::Depth: return "hN: genauer Wert des Datensatzes ohne Klassenfaktor";
    case TResultsKind::RainYield: return "RN = hN · 166,67 / D, aus dem genauen Wert hN ohne Klassenfaktor";
    case TResultsKind::ClassValue:
        return "hN mit dem Klassenfaktor des Orts (" + ClassFactorText(cf) + "), wie PDF und XML sie ausgeben";
    case TResultsKind::LowerUncertainty: return "hN · (1 - UC/100); UC: Unsicherheit in % aus den Datensätzen";
    case TResultsKind::UpperUncertainty: return "hN · (1 + UC/100); UC: Unsicherheit in % aus den Datensätzen";
    }
    return {};
}

bool HasUncertainties(const TSiteDepths& site)
{
    return TUncertaintyTable::HasUncertainties(site.values);
}

TResultsTable SiteResultsTable(const TSiteDepths& site, TResultsKind kind)
{
    TResultsTable table;
    table.kind = kind;
    // The rows follow the edition's durations, not the values present, so a duration without
    // values still gets a row of empty cells.
    const auto durations = EditionDurations(site.version);
    table.durations.assign(durations.begin(), durations.end());
    table.rows.resize(table.durations.size());
    for (const TKOSTRA_Values& v : site.values) {
        // Durations must match exactly. Return periods are compared with IsSameValue, so an
        // annuality that differs only by rounding still finds its column. A value matching neither
        // list is dropped.
        const auto duration = std::find(table.durations.begin(), table.durations.end(), v.dDuration);
        const auto period = std::find_if(kReturnPeriods.begin(), kReturnPeriods.end(),
                                         [&v](double t) { return IsSameValue(t, v.dAnnual); });
        if (duration == table.durations.end() || period == kReturnPeriods.end())
            continue;
        // The row and column indices are the positions the two searches found.
        std::optional<double>& cell = table.rows[static_cast<std::size_t>(duration - table.durations.begin())]
                                                [static_cast<std::size_t>(period - kReturnPeriods.begin())];
        // Of repeated values the first, as the depth table takes them.
        if (!cell)
            cell = CellValue(v, kind, site.kld.ClassFactorType);
    }
    return table;
}

std::string ResultsCellText(const TResultsTable& table, std::size_t iRow, std::size_t iColumn,
                            const TFormatSettings& fs)
{
    // Both column 0 and the cells use at(), so an index outside the table throws
    // std::out_of_range.
    if (iColumn == 0)
        return IntToStr(table.durations.at(iRow));
    const std::optional<double>& value = table.rows.at(iRow).at(iColumn - 1);
    return value ? FormatFixed(*value, 1, fs) : std::string(kMissingCell);
}

std::string ResultsColumnHeader(std::size_t iColumn)
{
    if (iColumn == 0)
        return "D [min]";
    // The return period is cast to int for its header, so "T = 100 a" shows no decimals.
    return "T = " + IntToStr(static_cast<int>(kReturnPeriods.at(iColumn - 1))) + " a";
}

std::string ResultsTableText(const TResultsTable& table, const TFormatSettings& fs)
{
    std::string text;
    // Unlike the CSV, tabs separate the columns and missing cells keep kMissingCell, so the
    // clipboard matches the screen.
    for (std::size_t c = 0; c < kResultsColumns; ++c)
        text += (c > 0 ? "\t" : "") + ResultsColumnHeader(c);
    text += '\n';
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        for (std::size_t c = 0; c < kResultsColumns; ++c)
            text += (c > 0 ? "\t" : "") + ResultsCellText(table, r, c, fs);
        text += '\n';
    }
    return text;
}

std::string ResultsCsv(const TSiteDepths& site, const TResultsTable& table, const TFormatSettings& fs)
{
    // The byte-order mark precedes the "#" lines, so it forms the file's first bytes.
    std::string text = "\xEF\xBB\xBF";
    const auto line = [&text](const std::string& s) { text += s + "\n"; };
    line("# " + ResultsKindCaption(table.kind) + ": " + ResultsKindNote(table.kind, site.kld.ClassFactorType));
    // The site's text is flattened by OneLine, because a line break in a name would end the "#"
    // line and start a data row.
    line("# Ort: " + OneLine(site.SiteText(fs)));
    line("# " + site.TileText());
    line("# Version: " + site.sDataSource);
    line("# Datenquelle: Deutscher Wetterdienst");
    for (std::size_t c = 0; c < kResultsColumns; ++c)
        text += (c > 0 ? ";" : "") + ResultsColumnHeader(c);
    text += '\n';
    for (std::size_t r = 0; r < table.rows.size(); ++r)
        text += CsvLine(table, r, fs);
    return text;
}

void WriteResultsCsv(const std::string& sPath, const TSiteDepths& site, const TResultsTable& table,
                     const TFormatSettings& fs)
{
    // Write is followed by Commit. If Write throws, Commit is never reached.
    TReplacingFile file(sPath);
    file.Write(ResultsCsv(site, table, fs));
    file.Commit();
}

} // namespace nimbora
