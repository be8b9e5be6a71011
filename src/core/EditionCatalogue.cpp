// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/EditionCatalogue.h"

#include "frame/FileNames.h"
#include "frame/IniFile.h"
#include "frame/NumberText.h"
#include "frame/StringUtils.h"
#include "frame/TextEncoding.h"

#include <algorithm>

namespace nimbora {

namespace {

constexpr const char* kGeneral = "General";
constexpr const char* kVersionsKey = "versions";
constexpr const char* kVersionSeparator = "#";
// The built-in entry of this name is the template. It supplies the defaults for missing ini keys
// and the starting record of every new version.
constexpr const char* kTemplateName = "2020";

// Builds an https URL from the host kDwdOpenDataHost and an absolute path.
std::string DwdUrl(const char* path)
{
    return std::string("https://") + kDwdOpenDataHost + path;
}

// Built once on the first call; every later call returns the same list. Its order matters, because
// the last entry is the fallback of every lookup and the default edition.
const std::vector<TKOSTRA_LinkData>& BuiltInLinkData()
{
    static const std::vector<TKOSTRA_LinkData> links{
        {"2010",
         DwdUrl("/climate_environment/CDC/grids_germany/return_periods/precipitation/KOSTRA/KOSTRA_DWD_2010/asc/"), "4",
         18, ktLambert, -1, true},
        {"2010R",
         DwdUrl("/climate_environment/CDC/grids_germany/return_periods/precipitation/KOSTRA/KOSTRA_DWD_2010R/asc/"),
         "4", 18, ktLambert, -1, true},
        {"2020",
         DwdUrl("/climate_environment/CDC/grids_germany/return_periods/precipitation/KOSTRA/KOSTRA_DWD_2020/tab/"), "5",
         22, ktWGS84, 6, false},
    };
    return links;
}

// Worksheet file and cell letters per edition. The 2020 edition reads sheet2.xml, and from the
// third letter field on, its letters sit two columns before those of 2010.
const std::vector<TKOSTRA_SheetData>& BuiltInSheetData()
{
    static const std::vector<TKOSTRA_SheetData> sheets{
        {"2010", "sheet3.xml", "B", "C", "G", "H", "I", "J", "K", "L", "M", "N"},
        {"2010R", "sheet3.xml", "B", "C", "G", "H", "I", "J", "K", "L", "M", "N"},
        {"2020", "sheet2.xml", "B", "C", "E", "F", "G", "H", "I", "J", "K", "L"},
    };
    return sheets;
}

// Dereferences the search result unchecked, so the list must contain an entry named kTemplateName;
// both built-in lists do.
template <typename T>
const T& TemplateEntry(const std::vector<T>& entries)
{
    return *std::find_if(entries.begin(), entries.end(), [](const T& e) { return e.sVersNr == kTemplateName; });
}

// All catalogue functions share this one static instance. It starts with two empty lists until
// ResetVersions or LoadVersions fills it.
struct TCatalogue {
    std::vector<TKOSTRA_LinkData> aLinkData;
    std::vector<TKOSTRA_SheetData> aSheetData;
};

TCatalogue& Catalogue()
{
    static TCatalogue catalogue;
    return catalogue;
}

// The later of two entries with the same name wins, and an unknown name falls back to the
// last entry, so the search runs backwards.
template <typename T, typename Field>
T FindBackwards(const std::vector<T>& entries, const std::string& text, Field field)
{
    // An empty list yields a default-constructed record, whose name and URL are empty.
    if (entries.empty())
        return T{};
    const auto found =
        std::find_if(entries.rbegin(), entries.rend(), [&](const T& e) { return SameText(e.*field, text); });
    // A miss returns the last entry, not an empty record. Looking up "2015" in the built-in list
    // returns the "2020" record, so a caller must compare the returned name to tell a hit from a
    // miss.
    return found != entries.rend() ? *found : entries.back();
}

// Compares names with exact ==. Every matching entry is replaced in place, keeping the list's
// order; a record is appended only when none matched.
template <typename T>
void StoreExact(std::vector<T>& entries, const T& record)
{
    bool stored = false;
    for (T& e : entries) {
        if (e.sVersNr == record.sVersNr) {
            e = record;
            stored = true;
        }
    }
    if (!stored)
        entries.push_back(record);
}

// Removes only the first exact match, so a later duplicate stays in the list and lookups still
// find it.
template <typename T>
void DeleteFirstExact(std::vector<T>& entries, const std::string& name)
{
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const T& e) { return e.sVersNr == name; });
    if (found != entries.end())
        entries.erase(found);
}

// These lowercase names are what "transformmethod" holds. ktNone is written as an empty string.
std::string TransformName(TKOSTRA_Transform kv)
{
    switch (kv) {
    case ktLambert: return "lambert";
    case ktWGS84: return "wgs84";
    case ktNone: break;
    }
    return {};
}

// Anything else, including an empty or differently cased text, reads back as ktNone.
TKOSTRA_Transform TransformOfName(const std::string& name)
{
    if (name == "lambert")
        return ktLambert;
    if (name == "wgs84")
        return ktWGS84;
    return ktNone;
}

// Accepts widths from 0 to kMaxNumberWidth; -1 and every other negative value fall outside.
bool IsNumberWidth(std::int32_t digits)
{
    return digits >= 0 && digits <= kMaxNumberWidth;
}

// The file-based reads and writes below do nothing for an empty or missing path, so none of them
// creates the ini file.
bool NamesExistingFile(const std::string& sIni)
{
    return !sIni.empty() && FileExistsReconnect(sIni);
}

// The twelve sheet keys, in the order they are written, with the field each one holds.
struct TSheetKey {
    const char* key;
    std::string TKOSTRA_SheetData::*field;
};
// Every sheet field is a string reached through a member pointer, so one loop writes all twelve
// and one loop reads them back.
constexpr TSheetKey kSheetKeys[] = {
    {"versnr", &TKOSTRA_SheetData::sVersNr}, {"worksheet", &TKOSTRA_SheetData::sWorkSheet},
    {"col", &TKOSTRA_SheetData::sCol},       {"row", &TKOSTRA_SheetData::sRow},
    {"nwx", &TKOSTRA_SheetData::sNW_x},      {"nwy", &TKOSTRA_SheetData::sNW_y},
    {"swx", &TKOSTRA_SheetData::sSW_x},      {"swy", &TKOSTRA_SheetData::sSW_y},
    {"sex", &TKOSTRA_SheetData::sSE_x},      {"sey", &TKOSTRA_SheetData::sSE_y},
    {"nex", &TKOSTRA_SheetData::sNE_x},      {"ney", &TKOSTRA_SheetData::sNE_y},
};

// ---- link data and sheet data in an open ini ------------------------------------------------

void WriteLinkData(const TKOSTRA_LinkData& ld, TVemoMemIniFile& ini)
{
    // The section is named after the version. Writing a renamed version therefore creates a new
    // section and leaves the old one in the file.
    const std::string& section = ld.sVersNr;
    ini.WriteString(section, "versnr", ld.sVersNr);
    ini.WriteString(section, "url", ld.sUrl);
    ini.WriteString(section, "filenums", ld.sFileNums);
    ini.WriteInteger(section, "maxdur", ld.iFilterDurMax);
    ini.WriteInteger(section, "filltile", ld.iFillTile);
    ini.WriteInteger(section, "withgrund", ld.bWithGrunddaten ? 1 : 0);
    ini.WriteString(section, "transformmethod", TransformName(ld.kvTrans));
}

void ReadLinkData(TKOSTRA_LinkData& ld, const TVemoMemIniFile& ini, const std::string& sSection)
{
    // An empty section name leaves ld untouched. Otherwise every field is overwritten, with
    // template values standing in for missing keys.
    if (sSection.empty())
        return;
    const TKOSTRA_LinkData& def = TemplateEntry(BuiltInLinkData());
    ld.sVersNr = ini.ReadString(sSection, "versnr", def.sVersNr);
    ld.sUrl = ini.ReadString(sSection, "url", def.sUrl);
    ld.sFileNums = ini.ReadString(sSection, "filenums", def.sFileNums);
    ld.iFilterDurMax = ini.ReadInteger(sSection, "maxdur", def.iFilterDurMax);
    ld.iFillTile = ini.ReadInteger(sSection, "filltile", def.iFillTile);
    // Numbers beyond what a file name and the duration table allow read as the template's, like
    // numbers that do not convert.
    const std::optional<std::int32_t> fileNums = TryStrToInt(ld.sFileNums);
    // Examples: filenums "abc", or a number above kMaxNumberWidth, revert to the template's "5"
    // digits.
    if (!fileNums || !IsNumberWidth(*fileNums))
        ld.sFileNums = def.sFileNums;
    // A maximum of 0, or one above the table size, would select no duration or reach past the
    // table, so it reverts to the template's count.
    if (ld.iFilterDurMax < 1 || ld.iFilterDurMax > static_cast<std::int32_t>(kDurations.size()))
        ld.iFilterDurMax = def.iFilterDurMax;
    // -1 is kept because it means "no padding". Any other width outside the valid range takes the
    // template's width.
    if (ld.iFillTile != -1 && !IsNumberWidth(ld.iFillTile))
        ld.iFillTile = def.iFillTile;
    // Any nonzero integer reads as true.
    ld.bWithGrunddaten = ini.ReadInteger(sSection, "withgrund", def.bWithGrunddaten ? 1 : 0) != 0;
    // Unlike the other keys, a missing transform does not take the template's value; it reads as
    // ktNone.
    ld.kvTrans = TransformOfName(ini.ReadString(sSection, "transformmethod", ""));
}

void WriteSheetData(const TKOSTRA_SheetData& sd, TVemoMemIniFile& ini)
{
    for (const TSheetKey& k : kSheetKeys)
        ini.WriteString(sd.sVersNr, k.key, sd.*k.field);
}

void ReadSheetData(TKOSTRA_SheetData& sd, const TVemoMemIniFile& ini, const std::string& sSection)
{
    if (sSection.empty())
        return;
    // Missing keys become empty strings. Sheet data has no template fallback, unlike link data.
    for (const TSheetKey& k : kSheetKeys)
        sd.*k.field = ini.ReadString(sSection, k.key, "");
}

} // namespace

// ---- record operations ------------------------------------------------------------------------

std::string TKOSTRA_LinkData::PadTile(std::int32_t iTile) const
{
    // -1, like any width no file could hold, pads nothing.
    return IsNumberWidth(iFillTile) ? FormatIntDigits(iTile, iFillTile) : IntToStr(iTile);
}

void TKOSTRA_LinkData::WriteToFile(const std::string& sIni) const
{
    if (!NamesExistingFile(sIni))
        return;
    TVemoMemIniFile ini(sIni);
    WriteLinkData(*this, ini);
    // Writes only this version's section and leaves the "versions" list unchanged.
    ini.UpdateFileOrRaise();
}

void TKOSTRA_LinkData::ReadFromFile(const std::string& sIni, const std::string& sSection)
{
    if (!NamesExistingFile(sIni) || sSection.empty())
        return;
    const TVemoMemIniFile ini(sIni);
    ReadLinkData(*this, ini, sSection);
}

void WriteSheetDataToFile(const TKOSTRA_SheetData& sd, const std::string& sIni)
{
    if (!NamesExistingFile(sIni))
        return;
    TVemoMemIniFile ini(sIni);
    WriteSheetData(sd, ini);
    ini.UpdateFileOrRaise();
}

void ReadSheetDataFromFile(TKOSTRA_SheetData& sd, const std::string& sIni, const std::string& sSection)
{
    if (!NamesExistingFile(sIni) || sSection.empty())
        return;
    const TVemoMemIniFile ini(sIni);
    ReadSheetData(sd, ini, sSection);
}

// ---- class factors ----------------------------------------------------------------------------

const std::vector<TKCFac>& ClassFactorList()
{
    static const std::vector<TKCFac> list{
        {cfDWD, "DWD-Vorgabe (genaue Werte)"},
        {cfDIN1986_100, "DIN 1986-100 (obere Grenzen)"},
        {cfMinimum, "Minimum (untere Grenzen)"},
    };
    return list;
}

std::string ClassFactorText(TKClassFactor cf)
{
    const auto& list = ClassFactorList();
    const auto found = std::find_if(list.begin(), list.end(), [cf](const TKCFac& f) { return f.cf == cf; });
    // A factor missing from the list gives an empty text.
    return found != list.end() ? found->s : std::string{};
}

// ---- the catalogue ----------------------------------------------------------------------------

void LoadVersions(const std::string& sIni)
{
    const TVemoMemIniFile ini(sIni);
    const std::string versions = ini.ReadString(kGeneral, kVersionsKey, "");
    // A missing or empty "versions" key restores the built-in entries instead of keeping the
    // current catalogue.
    if (versions.empty()) {
        ResetVersions();
        return;
    }
    // Records are merged into the current catalogue, not into a cleared one. An entry whose exact
    // name matches is replaced, and all other entries stay.
    for (const std::string& name : SplitString(versions, kVersionSeparator)) {
        TKOSTRA_LinkData ld;
        TKOSTRA_SheetData sd;
        ReadLinkData(ld, ini, name);
        ReadSheetData(sd, ini, name);
        // Stored under the "versnr" value read from the section. A section without that key is
        // stored as "2020", while its sheet record gets an empty name.
        StoreVersion(ld);
        StoreSheetData(sd);
    }
}

// All sections and the version list go into one ini object and one write, so that a file that
// does not exist yet receives the sections together with the list that names them.
void SaveVersions(const std::string& sIni)
{
    TVemoMemIniFile ini(sIni);
    AddVersionsToIni(ini);
    ini.UpdateFileOrRaise();
}

void AddVersionsToIni(TVemoMemIniFile& ini)
{
    // Names come in catalogue order. For a duplicated name, each write takes the later record, so
    // its section ends up holding that record.
    const std::vector<std::string> names = GetVersionNames();
    for (const std::string& name : names) {
        WriteLinkData(FindVersion(name), ini);
        WriteSheetData(FindSheetData(name), ini);
    }
    // Joined with the same "#" separator that LoadVersions splits on.
    ini.WriteString(kGeneral, kVersionsKey, JoinStrings(names, kVersionSeparator));
}

void ResetVersions()
{
    TCatalogue& c = Catalogue();
    // Copies the built-in lists, so later edits never change the templates.
    c.aLinkData = BuiltInLinkData();
    c.aSheetData = BuiltInSheetData();
}

void ClearVersions()
{
    TCatalogue& c = Catalogue();
    // After this, lookups return default records and LastVersionName and LastVersionUrl return
    // empty strings.
    c.aLinkData.clear();
    c.aSheetData.clear();
}

std::vector<std::string> GetVersionNames()
{
    std::vector<std::string> names;
    for (const TKOSTRA_LinkData& ld : Catalogue().aLinkData)
        names.push_back(ld.sVersNr);
    return names;
}

TCatalogueContent CatalogueContent()
{
    return {Catalogue().aLinkData, Catalogue().aSheetData};
}

bool CatalogueHasUrl(const std::string& url)
{
    const std::vector<TKOSTRA_LinkData>& links = Catalogue().aLinkData;
    return std::any_of(links.begin(), links.end(), [&](const TKOSTRA_LinkData& ld) { return SameText(ld.sUrl, url); });
}

TKOSTRA_LinkData FindVersion(const std::string& name)
{
    return FindBackwards(Catalogue().aLinkData, name, &TKOSTRA_LinkData::sVersNr);
}

TKOSTRA_LinkData FindVersionByUrl(const std::string& url)
{
    return FindBackwards(Catalogue().aLinkData, url, &TKOSTRA_LinkData::sUrl);
}

TKOSTRA_SheetData FindSheetData(const std::string& name)
{
    return FindBackwards(Catalogue().aSheetData, name, &TKOSTRA_SheetData::sVersNr);
}

// An unknown URL yields the name of the last entry, not an empty string; only an empty catalogue
// gives "".
std::string VersionOfUrl(const std::string& url)
{
    return FindVersionByUrl(url).sVersNr;
}

std::string LastVersionName()
{
    const auto& links = Catalogue().aLinkData;
    // The last entry counts as the newest edition, and ConfigStore uses its URL as the default
    // path.
    return links.empty() ? std::string{} : links.back().sVersNr;
}

std::string LastVersionUrl()
{
    const auto& links = Catalogue().aLinkData;
    return links.empty() ? std::string{} : links.back().sUrl;
}

bool VersionExists(const std::string& name)
{
    const auto names = GetVersionNames();
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameText(n, name); });
}

bool IsVersionNameFree(const std::string& oldName, const std::string& newName)
{
    // Keeping a name is always allowed even though it exists. Any other new name must not match an
    // existing one under SameText.
    return oldName == newName || !VersionExists(newName);
}

TKOSTRA_LinkData NewVersion(const std::string& name, const std::string& url)
{
    // A new version inherits every setting of the template except its name and URL.
    TKOSTRA_LinkData ld = TemplateEntry(BuiltInLinkData());
    ld.sVersNr = name;
    ld.sUrl = url;
    return ld;
}

TKOSTRA_SheetData NewSheetData(const std::string& name)
{
    TKOSTRA_SheetData sd = TemplateEntry(BuiltInSheetData());
    sd.sVersNr = name;
    return sd;
}

void StoreVersion(const TKOSTRA_LinkData& ld)
{
    StoreExact(Catalogue().aLinkData, ld);
}

void StoreSheetData(const TKOSTRA_SheetData& sd)
{
    StoreExact(Catalogue().aSheetData, sd);
}

void RenameVersion(const std::string& oldName, const std::string& newName, const std::string& newUrl)
{
    // Renames every entry with that exact name and gives it the new URL. Sheet records are renamed
    // separately by RenameSheetData, so the two lists stay paired only if both functions are
    // called.
    for (TKOSTRA_LinkData& ld : Catalogue().aLinkData) {
        if (ld.sVersNr == oldName) {
            ld.sVersNr = newName;
            ld.sUrl = newUrl;
        }
    }
}

void RenameSheetData(const std::string& oldName, const std::string& newName)
{
    for (TKOSTRA_SheetData& sd : Catalogue().aSheetData) {
        if (sd.sVersNr == oldName)
            sd.sVersNr = newName;
    }
}

void DeleteVersion(const std::string& name)
{
    TCatalogue& c = Catalogue();
    // Removes the first match from each list independently.
    DeleteFirstExact(c.aLinkData, name);
    DeleteFirstExact(c.aSheetData, name);
}

TKOSTRA_Transform GetVersionTransform(const std::string& name)
{
    return FindVersion(name).kvTrans;
}

std::string DurationFormat(const std::string& name)
{
    // Example: filenums "5" gives "%.5d". The text is inserted unchecked.
    return "%." + FindVersion(name).sFileNums + "d";
}

// The digit count comes from the ini file, so it is read as a number and never handed to printf
// as part of a format; a count that is no width pads nothing.
std::string FormatDuration(const std::string& name, std::int32_t minutes)
{
    const auto digits = TryStrToInt(FindVersion(name).sFileNums);
    // Example: digits "4" and 60 minutes give the four-digit text seen in "_D0060". A count that
    // does not parse or is out of range prints the minutes unpadded.
    return digits && IsNumberWidth(*digits) ? FormatIntDigits(minutes, *digits) : IntToStr(minutes);
}

bool UsesDurationIndex(const std::string& name, int index)
{
    // The index is zero-based, so with a maximum of 18 the indices 0 to 17 are used. Negative
    // indices also count as used.
    return index < FindVersion(name).iFilterDurMax;
}

std::span<const std::int32_t> EditionDurations(const TKOSTRA_LinkData& version)
{
    // Clamped to 0 through kDurations.size(), so even an out-of-range record never makes the span
    // reach past the table. A maximum of 18 gives the first 18 durations.
    const auto count = static_cast<std::size_t>(
        std::clamp<std::int32_t>(version.iFilterDurMax, 0, static_cast<std::int32_t>(kDurations.size())));
    return std::span<const std::int32_t>(kDurations.data(), count);
}

} // namespace nimbora
