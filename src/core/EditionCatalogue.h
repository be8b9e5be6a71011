// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dataset editions the program knows (the catalogue), the duration and return-period
// tables and the class factors.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "geo/TileGrid.h"

namespace nimbora {

class TVemoMemIniFile;

// Host of the DWD open-data server in the built-in edition URLs.
inline constexpr const char* kDwdOpenDataHost = "opendata.dwd.de";

// Widths of the zero-padded numbers an edition names: its durations in file names ("filenums")
// and its tiles in data lines ("filltile"). No file name is wider, and a width read from a damaged
// ini file must not have every formatting build a text of gigabytes.
inline constexpr std::int32_t kMaxNumberWidth = 255;

struct TKOSTRA_LinkData {
    std::string sVersNr;
    std::string sUrl;
    std::string sFileNums;
    std::int32_t iFilterDurMax = 0;
    TKOSTRA_Transform kvTrans = ktNone;
    std::int32_t iFillTile = 0;
    bool bWithGrunddaten = false;

    // Tile number as written in the data lines: zero-padded to iFillTile digits unless -1 (or any
    // width outside 0..kMaxNumberWidth).
    std::string PadTile(std::int32_t iTile) const;
    // Writes the entry into its section of an existing ini; raises EFileError when the file
    // cannot be written.
    void WriteToFile(const std::string& sIni) const;
    void ReadFromFile(const std::string& sIni, const std::string& sSection);

    bool operator==(const TKOSTRA_LinkData&) const = default;
};

// Reading and writing of the workbook layout in the edition's ini section (a write that fails
// raises EFileError).
void WriteSheetDataToFile(const TKOSTRA_SheetData& sd, const std::string& sIni);
void ReadSheetDataFromFile(TKOSTRA_SheetData& sd, const std::string& sIni, const std::string& sSection);

inline constexpr std::array<std::int32_t, 22> kDurations{
    5, 10, 15, 20, 30, 45, 60, 90, 120, 180, 240, 360, 540, 720, 1080, 1440, 2880, 4320, 5760, 7200, 8640, 10080};
inline constexpr std::array<double, 9> kReturnPeriods{1, 2, 3, 5, 10, 20, 30, 50, 100};
// The durations an edition uses: the first iFilterDurMax of the table; a damaged catalogue entry
// cannot reach beyond it.
std::span<const std::int32_t> EditionDurations(const TKOSTRA_LinkData& version);

enum TKClassFactor : int { cfDWD = 0, cfDIN1986_100 = 1, cfMinimum = 2 };
struct TKCFac {
    TKClassFactor cf;
    std::string s;
};
// The class factors with their display texts, in enumeration order.
const std::vector<TKCFac>& ClassFactorList();
std::string ClassFactorText(TKClassFactor cf);

// ---- the process-wide catalogue --------------------------------------------------------------
// Lookups go by name or URL without regard to case, from the last entry to the first; a name
// that is not in the catalogue yields the last entry, an empty catalogue an empty record.

void LoadVersions(const std::string& sIni);
// Raises EFileError when the ini cannot be written.
void SaveVersions(const std::string& sIni);
// Writes the catalogue into an open ini, for a caller that saves it together with other settings.
void AddVersionsToIni(TVemoMemIniFile& ini);
void ResetVersions();
void ClearVersions();
std::vector<std::string> GetVersionNames();
// The whole catalogue, editions and workbook layouts, to tell whether an edit changed it.
struct TCatalogueContent {
    std::vector<TKOSTRA_LinkData> links;
    std::vector<TKOSTRA_SheetData> sheets;
    bool operator==(const TCatalogueContent&) const = default;
};
TCatalogueContent CatalogueContent();
// Whether an edition of the catalogue has the download folder `url` (without regard to case).
bool CatalogueHasUrl(const std::string& url);
TKOSTRA_LinkData FindVersion(const std::string& name);
TKOSTRA_LinkData FindVersionByUrl(const std::string& url);
TKOSTRA_SheetData FindSheetData(const std::string& name);
std::string VersionOfUrl(const std::string& url);
std::string LastVersionName();
std::string LastVersionUrl();
bool VersionExists(const std::string& name);
bool IsVersionNameFree(const std::string& oldName, const std::string& newName);
TKOSTRA_LinkData NewVersion(const std::string& name, const std::string& url);
TKOSTRA_SheetData NewSheetData(const std::string& name);
void StoreVersion(const TKOSTRA_LinkData& ld);
void StoreSheetData(const TKOSTRA_SheetData& sd);
void RenameVersion(const std::string& oldName, const std::string& newName, const std::string& newUrl);
void RenameSheetData(const std::string& oldName, const std::string& newName);
void DeleteVersion(const std::string& name);
TKOSTRA_Transform GetVersionTransform(const std::string& name);
// "%.4d" or "%.5d": the printf format of durations in the edition's file names.
std::string DurationFormat(const std::string& name);
// The duration formatted with DurationFormat(name).
std::string FormatDuration(const std::string& name, std::int32_t minutes);
bool UsesDurationIndex(const std::string& name, int index);

} // namespace nimbora
