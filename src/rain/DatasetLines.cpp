// SPDX-License-Identifier: GPL-3.0-or-later
#include "rain/DatasetLines.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "frame/NumberText.h"
#include "frame/StringUtils.h"
#include "frame/TextEncoding.h"
#include "geo/Tolerance.h"

namespace nimbora::dataset {

namespace {

constexpr double kMissingValue = -99.9;

// A field as the user is shown it: short, and without control characters for a terminal.
std::string FieldText(std::string_view field)
{
    constexpr std::size_t kMaxShown = 20;
    std::string text(field.substr(0, kMaxShown));
    // The bytes Windows-1252 leaves undefined become C1 control characters.
    for (char& c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127 || u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D)
            c = '?';
    }
    return "\"" + Cp1252ToUtf8(text) + (field.size() > kMaxShown ? "...\"" : "\"");
}

TReadWarning Warning(TReadProblem kind, std::int32_t iDuration, std::string sReason)
{
    return TReadWarning{kind, iDuration, {}, std::move(sReason)};
}

std::string PeriodDigits(std::size_t k)
{
    return FormatIntDigits(static_cast<std::int64_t>(kReturnPeriods[k]), 3);
}

// Appends the depths of a line (`fields`: the line after the tile and its separator): the nine of
// the return periods, or as many as a short line holds, for the first return periods, with the
// warning that the others are missing. A line that cannot give its depths appends nothing and
// gives the warning that says why.
std::optional<TReadWarning> AppendLineValues(std::string_view fields, std::string_view tileText, std::int32_t iDuration,
                                             std::vector<TKOSTRA_Values>& values)
{
    const std::string tile = "Kachel " + std::string(tileText);
    // A single separator at the end of a line opens no further field.
    if (!fields.empty() && fields.back() == ';')
        fields.remove_suffix(1);
    const std::size_t count = std::min(
        fields.empty() ? 0 : static_cast<std::size_t>(std::count(fields.begin(), fields.end(), ';')) + 1, kDepthFields);
    std::array<double, kDepthFields> depths{};
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t sep = fields.find(';');
        const std::string_view field = fields.substr(0, sep);
        const std::optional<double> d = TryParseDepth(field);
        if (d && IsSameValue(*d, kMissingValue))
            return MarkedMissingWarning(tileText, iDuration);
        if (!d || !std::isfinite(*d) || *d < 0)
            return Warning(TReadProblem::DamagedLine, iDuration,
                           "in der Zeile der " + tile + " ist Feld " + IntToStr(k + 2) + " (" + FieldText(field) +
                               ") keine Niederschlagshöhe");
        depths[k] = *d;
        fields.remove_prefix(sep == std::string_view::npos ? fields.size() : sep + 1);
    }
    for (std::size_t k = 0; k < count; ++k)
        values.push_back({iDuration, kReturnPeriods[k], depths[k], std::nullopt});
    if (count < kDepthFields)
        return Warning(TReadProblem::ShortLine, iDuration,
                       "die Zeile der " + tile + " hat " + IntToStr(count) + " statt " + IntToStr(kDepthFields) +
                           " Niederschlagshöhen; es fehlen die Wiederkehrzeiten ab " +
                           FormatPointDecimal(kReturnPeriods[count]) + " a");
    return std::nullopt;
}

// Sets the uncertainties of the values a line added, from `fields` (the line after the tile). A
// percentage that is missing, no number or outside 0..100 leaves its range missing: a bound of
// 300 digits, a lower bound above the upper one or one of 0 would pass for a figure. The warning
// names the first of them.
std::optional<TReadWarning> AddUncertainties(std::string_view fields, const TUncertaintyColumns& columns,
                                             std::size_t firstValue, std::string_view tileText, std::int32_t iDuration,
                                             std::vector<TKOSTRA_Values>& values)
{
    const std::vector<std::string> parts = SplitString(fields, ";");
    std::optional<TReadWarning> warning;
    for (std::size_t i = firstValue; i < values.size(); ++i) {
        const std::size_t k = i - firstValue;
        const std::size_t column = columns[k];
        if (column == kNoColumn || column < 1)
            continue;
        const std::string_view field = column - 1 < parts.size() ? std::string_view(parts[column - 1]) : "";
        const std::optional<double> uc = TryParseDepth(field);
        if (uc && std::isfinite(*uc) && *uc >= 0 && *uc <= 100) {
            values[i].dUncertainty = uc;
            continue;
        }
        values[i].dUncertainty = std::nullopt;
        if (!warning)
            warning = Warning(TReadProblem::DamagedUncertainty, iDuration,
                              "in der Zeile der Kachel " + std::string(tileText) + " ist die Unsicherheit UC_" +
                                  PeriodDigits(k) + "A (" + FieldText(field) + ") keine Prozentzahl von 0 bis 100");
    }
    return warning;
}

} // namespace

// The uncertainties stand after the depths and rain yields in the 2020 files; taking them by name
// keeps a reordered or shortened file from passing other numbers off as percentages.
TUncertaintyColumns UncertaintyColumns(std::string_view header)
{
    TUncertaintyColumns columns;
    columns.fill(kNoColumn);
    std::size_t column = 0;
    for (std::size_t from = 0;; ++column) {
        const std::size_t sep = header.find(';', from);
        const std::string name = Trim(header.substr(from, sep == std::string_view::npos ? sep : sep - from));
        for (std::size_t k = 0; k < kDepthFields; ++k)
            if (name == "UC_" + PeriodDigits(k) + "A")
                columns[k] = column;
        if (sep == std::string_view::npos)
            break;
        from = sep + 1;
    }
    return columns;
}

bool HasUncertaintyColumns(const TUncertaintyColumns& columns)
{
    return std::any_of(columns.begin(), columns.end(), [](std::size_t c) { return c != kNoColumn; });
}

std::optional<TTextLayout> TextLayout(std::string_view text)
{
    const std::size_t headerEnd =
        static_cast<std::size_t>(std::find_if(text.begin(), text.end(), IsLineBreak) - text.begin());
    if (headerEnd == text.size())
        return std::nullopt;
    const bool crOnly = text[headerEnd] == '\r' && (headerEnd + 1 == text.size() || text[headerEnd + 1] != '\n');
    return TTextLayout{headerEnd, crOnly ? '\r' : '\n'};
}

std::string_view FieldsAt(const char* start, const char* last)
{
    const char* end = start;
    while (end != last && !IsLineBreak(*end))
        ++end;
    return {start, static_cast<std::size_t>(end - start)};
}

std::optional<double> TryParseDepth(std::string_view field)
{
    const std::string trimmed = Trim(field);
    std::string_view s = trimmed;
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    std::string text(s);
    std::replace(text.begin(), text.end(), ',', '.');
    // from_chars would also take "inf" and "nan", which are no depths.
    const std::size_t first = !text.empty() && text.front() == '-' ? 1 : 0;
    const bool startsLikeNumber =
        first < text.size() && (std::isdigit(static_cast<unsigned char>(text[first])) || text[first] == '.');
    double d = 0;
    if (startsLikeNumber) {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
        if (ec == std::errc() && end == text.data() + text.size())
            return d;
    }
    return std::nullopt;
}

std::optional<TReadWarning> ReadFirstLine(std::string_view fields, std::string_view tileText, std::int32_t iDuration,
                                          const TUncertaintyColumns& ucColumns, std::vector<TKOSTRA_Values>& values)
{
    const std::size_t firstValue = values.size();
    std::optional<TReadWarning> result = fields.find(kMissingMarker) != std::string_view::npos
                                             ? MarkedMissingWarning(tileText, iDuration)
                                             : AppendLineValues(fields, tileText, iDuration, values);
    if (HasUncertaintyColumns(ucColumns)) {
        std::optional<TReadWarning> uc = AddUncertainties(fields, ucColumns, firstValue, tileText, iDuration, values);
        if (!result)
            result = std::move(uc);
    }
    return result;
}

TReadWarning NoLineWarning(std::string_view tileText, std::int32_t iDuration)
{
    return Warning(TReadProblem::NoLine, iDuration, "keine Zeile für die Kachel " + std::string(tileText));
}

TReadWarning MarkedMissingWarning(std::string_view tileText, std::int32_t iDuration)
{
    return Warning(TReadProblem::MarkedMissing, iDuration,
                   "die Kachel " + std::string(tileText) + " ist als fehlend markiert");
}

TReadWarning TwoLinesWarning(std::string_view tileText, std::int32_t iDuration)
{
    return Warning(TReadProblem::DamagedLine, iDuration,
                   "die Kachel " + std::string(tileText) + " hat zwei verschiedene Zeilen");
}

bool IsUtf16(std::string_view bytes)
{
    return bytes.size() >= 2 &&
           ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
}

std::string NarrowUtf16(std::string_view bytes)
{
    const bool littleEndian = bytes[0] == '\xFF';
    std::string text;
    text.reserve(bytes.size() / 2);
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const unsigned lo = static_cast<unsigned char>(bytes[littleEndian ? i : i + 1]);
        const unsigned hi = static_cast<unsigned char>(bytes[littleEndian ? i + 1 : i]);
        const unsigned unit = hi << 8 | lo;
        text.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    }
    return text;
}

} // namespace nimbora::dataset
