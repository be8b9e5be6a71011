// SPDX-License-Identifier: GPL-3.0-or-later
#include "rain/ParameterCheck.h"

#include <cmath>
#include <filesystem>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frame/AppPaths.h"
#include "frame/Errors.h"
#include "frame/FileNames.h"
#include "frame/NumberText.h"
#include "frame/ReplacingFile.h"
#include "frame/StringUtils.h"
#include "frame/TextEncoding.h"
#include "frame/ZipArchive.h"
#include "geo/Tolerance.h"

namespace nimbora {

namespace {

// Returned by the depth computation when no depth can be made; it is also the value every field of
// kInvalidParamTuple holds, which IsInvalidTuple tests for.
constexpr double kMissing = -99.9;
constexpr const char* kComparisonFileName = "KOSTRA_hN_cmp.txt";

// Program-wide state: the parsed table and the path it came from, the tuple last selected, and the
// tile and differences of the running comparison.
struct TParameterState {
    TParamTable table;
    std::string sLoadedPath;
    bool bLoaded = false;
    TParamTuple current;
    std::int32_t iComparisonTile = -1;
    std::vector<std::string> comparisonLog;
};

// A function-local static, so the state is built on first use and shared by every function below.
TParameterState& State()
{
    static TParameterState state;
    return state;
}

// Each line holds: tile number; xi; alpha; kappa; theta; eta (further fields ignored).
void ParseParameterLine(std::string_view line, std::size_t lineNo, TParamTable& table)
{
    std::vector<std::string_view> fields;
    // A line without ';' still yields one field, and empty fields between or after separators are
    // kept, so fields[0] always exists.
    for (std::size_t from = 0;;) {
        const std::size_t sep = line.find(';', from);
        fields.push_back(line.substr(from, sep == std::string_view::npos ? std::string_view::npos : sep - from));
        if (sep == std::string_view::npos)
            break;
        from = sep + 1;
    }
    const std::int32_t iTile = StrToInt(fields[0]);
    if (fields.size() < 6)
        throw EConvertError("Zeile " + IntToStr(lineNo) + " der Parameterdatei hat weniger als sechs Felder");
    TParamTuple p;
    double* const targets[] = {&p.dXi, &p.dAlpha, &p.dKappa, &p.dTheta, &p.dEta};
    bool ok = true;
    // The parse is called before `&& ok`, so every field is still read after one fails; any
    // failure gives the whole tile the invalid tuple.
    for (std::size_t k = 0; k < 5; ++k)
        ok = TryParseDecimal(fields[k + 1], *targets[k], TFormatSettings::PointDecimal()) && ok;
    // A later line of the same tile overwrites the earlier entry.
    table[iTile] = ok ? p : kInvalidParamTuple;
}

} // namespace

void ParseParameterText(std::string_view text, TParamTable& table)
{
    std::size_t lineNo = 0;
    for (std::size_t from = 0; from < text.size();) {
        std::size_t end = text.find_first_of("\r\n", from);
        if (end == std::string_view::npos)
            end = text.size();
        if (++lineNo > 1)
            ParseParameterLine(text.substr(from, end - from), lineNo, table);
        // "\r\n" is stepped over as one break, while a lone '\r' or '\n' each end a line.
        from = end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? end + 2
                                                                                                        : end + 1;
    }
}

bool IsInvalidTuple(const TParamTuple& p)
{
    return IsSameValue(p.dXi, kMissing) && IsSameValue(p.dAlpha, kMissing) && IsSameValue(p.dKappa, kMissing) &&
           IsSameValue(p.dTheta, kMissing) && IsSameValue(p.dEta, kMissing);
}

void LoadParameterFile()
{
    TParameterState& state = State();
    const std::string path = GetParameterFilePath();
    if (state.bLoaded && path == state.sLoadedPath)
        return;
    // Cleared before reading, so a missing file, an empty entry or a throwing parse leaves an
    // empty table that is not marked loaded, and the next call tries again.
    state.table.clear();
    state.sLoadedPath.clear();
    state.bLoaded = false;
    if (!FileExistsReconnect(path) || !TZipArchive::IsZipFile(path))
        return;

    const TZipArchive zip(path, kMaxParameterTableSize);
    const std::vector<std::string> names = zip.EntryNames();
    // Only the first entry whose name contains ".csv" is read; the other entries are ignored.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!Contains(names[i], ".csv"))
            continue;
        const std::string text = zip.ReadEntry(i);
        if (text.empty())
            return;
        ParseParameterText(text, state.table);
        // Marked loaded only after the parse returned without throwing.
        state.sLoadedPath = path;
        state.bLoaded = true;
        return;
    }
}

bool SelectTileParameters(std::int32_t iTile)
{
    TParameterState& state = State();
    // Loads only when nothing is loaded yet; unlike LoadParameterFile, it does not notice a
    // changed parameter path.
    if (!state.bLoaded)
        LoadParameterFile();
    const auto found = state.table.find(iTile);
    state.current = found == state.table.end() ? kInvalidParamTuple : found->second;
    return found != state.table.end();
}

const TParamTuple& CurrentTileParameters()
{
    return State().current;
}

double CalcHNFromTuple(const TParamTuple& p, double dDuration, double dAnnual)
{
    if (IsInvalidTuple(p))
        return kMissing;
    // Return periods of the partial-duration series become those of the annual series.
    double dTa = dAnnual;
    // Return periods up to 10 years are converted with e^(1/T)/(e^(1/T)-1): T = 1 gives 1.58, T =
    // 10 gives 10.51 after rounding to two decimals; longer periods are used unchanged.
    if (dAnnual < 10 || IsSameValue(dAnnual, 10)) {
        const double e = std::exp(1.0 / dAnnual);
        dTa = RoundHalfAway(e / (e - 1.0), 2);
    }
    if (IsNearZero(dTa))
        return kMissing;
    const double dF = 1.0 - 1.0 / dTa;
    if (IsNearZero(dF))
        return kMissing;
    // The quantile for non-exceedance probability F = 1 - 1/Ta, e.g. F = 0.367 for T = 1.
    const double dX = p.dXi + (p.dAlpha / p.dKappa) * (1.0 - std::pow(-std::log(dF), p.dKappa));
    if (IsNearZero(dDuration))
        return kMissing;
    const double dIntensity = dX / std::pow(dDuration / 60.0 + p.dTheta, p.dEta);
    // Intensity divided by the duration term, times the duration in hours, rounded to 0.1.
    return RoundHalfAway(dIntensity * dDuration / 60.0, 1);
}

double CalcHN(std::int32_t iTile, double dDuration, double dAnnual)
{
    // Sets the current tuple as a side effect, which WriteComparison later prints as the
    // parameters.
    SelectTileParameters(iTile);
    return CalcHNFromTuple(State().current, dDuration, dAnnual);
}

void StartComparison(std::int32_t iTile)
{
    TParameterState& state = State();
    state.comparisonLog.clear();
    state.iComparisonTile = iTile;
}

double CompareWithCatalogue(double dDuration, double dAnnual, double dCatalogue)
{
    // Called on every comparison, so a changed parameter path is picked up here.
    LoadParameterFile();
    TParameterState& state = State();
    const double dComputed = CalcHN(state.iComparisonTile, dDuration, dAnnual);
    // IsSameValue compares with a tolerance, so only real differences are logged.
    if (!IsSameValue(dComputed, dCatalogue))
        state.comparisonLog.push_back("Katalog: " + FloatToStr(dCatalogue, UserFormat()) +
                                      " | Parameterberechnung: " + FloatToStr(dComputed, UserFormat()));
    return dComputed;
}

std::string ComparisonFilePath()
{
    // The user's own folder: a fixed name in the shared temporary folder may belong to another
    // user, who would keep this one from writing it.
    const std::string dir = GetUserCacheDir();
    return (dir.empty() ? GetTempDir() : dir) + kComparisonFileName;
}

std::string WriteComparison()
{
    const TParameterState& state = State();
    if (state.comparisonLog.empty())
        return {};
    const TParamTuple& p = state.current;
    // The header, the five parameters of the current tuple and the tile come first, then one line
    // per logged difference.
    std::vector<std::string> lines{"Die Werte der Niederschlagshöhen unterscheiden sich:",
                                   "Xi = " + FloatToStr(p.dXi, UserFormat()),
                                   "Alpha = " + FloatToStr(p.dAlpha, UserFormat()),
                                   "Kappa = " + FloatToStr(p.dKappa, UserFormat()),
                                   "Theta = " + FloatToStr(p.dTheta, UserFormat()),
                                   "Eta = " + FloatToStr(p.dEta, UserFormat()),
                                   "Kachel: " + IntToStr(state.iComparisonTile)};
    lines.insert(lines.end(), state.comparisonLog.begin(), state.comparisonLog.end());
    const std::string path = ComparisonFilePath();
    std::error_code ec;
    // A failure here is ignored; the error then comes from writing the file itself.
    std::filesystem::create_directories(ToPath(ExtractFilePath(path)), ec);
    // Replaced rather than overwritten: a link planted under this name is not followed.
    TReplacingFile file(path);
    // The lines are joined with CRLF, end with one, and are converted from UTF-8 to CP1252 before
    // writing.
    file.Write(Utf8ToCp1252(JoinStrings(lines, "\r\n") + "\r\n"));
    file.Commit();
    return path;
}

void ResetParameterTable()
{
    // The fresh state's current tuple holds -99.9 in every field, the invalid tuple.
    State() = TParameterState{};
}

} // namespace nimbora
