// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ConfigStore.h"

#include "core/EditionFiles.h"
#include "core/LocationRemark.h"
#include "frame/AppPaths.h"
#include "frame/FileNames.h"
#include "frame/FileVersion.h"
#include "frame/IniFile.h"
#include "frame/NumberText.h"
#include "frame/StoredText.h"
#include "frame/StringUtils.h"
#include "frame/TextEncoding.h"
#include "geo/Tolerance.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <string_view>

namespace nimbora {

namespace {

constexpr const char* kGeneral = "General";
constexpr const char* kKeyLongitude = "longitude";
constexpr const char* kKeyLatitude = "latitude";
constexpr const char* kKeyXCoord = "xcoord";
constexpr const char* kKeyYCoord = "ycoord";
constexpr const char* kFilePrefixParameter = "Parameter";
// The key of the first file of no known kind read from a file section.
constexpr std::int32_t kFirstFillerKey = -100;

std::string LocationSection(std::size_t i)
{
    return "Location" + IntToStr(i);
}

// The indices below `count` whose section "Location%d" the file holds, in ascending order. They
// are taken from the sections present rather than by probing every index, so that a damaged
// "loccount" of two billion does not stall the start-up.
std::vector<int> LocationIndices(const TVemoMemIniFile& ini, int count)
{
    constexpr std::string_view kPrefix = "Location";
    std::set<int> indices;
    for (const std::string& name : ini.ReadSections()) {
        if (name.size() <= kPrefix.size() || !SameText(std::string_view(name).substr(0, kPrefix.size()), kPrefix))
            continue;
        const std::string digits = name.substr(kPrefix.size());
        // Only the text "%d" gives: digits, no sign, no leading zero.
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
            (digits.size() > 1 && digits[0] == '0'))
            continue;
        const auto index = TryStrToInt(digits);
        if (index && *index < count)
            indices.insert(*index);
    }
    return {indices.begin(), indices.end()};
}

TKLocationPos LocationPosOf(int ordinal)
{
    switch (ordinal) {
    case klpTile: return klpTile;
    case klpCoord: return bCoordInputEnabled ? klpCoord : klpLongLat;
    default: return klpLongLat;
    }
}

TKClassFactor ClassFactorOf(int ordinal)
{
    switch (ordinal) {
    case cfDIN1986_100: return cfDIN1986_100;
    case cfMinimum: return cfMinimum;
    default: return cfDWD;
    }
}

// A number a location keeps: the stored form, or a point decimal that an earlier build wrote
// under another locale. What neither reads (earlier builds garbled numbers under a decimal
// comma, "5,,2517") becomes NaN, never 0, and its text is kept to be written back unchanged.
double ReadDouble(const TVemoMemIniFile& ini, const std::string& section, const std::string& key, TKLocationData& kld)
{
    const std::string text = ini.ReadString(section, key, "");
    if (text.empty())
        return 0;
    if (const std::optional<double> d = ParseStoredFloat(text))
        return *d;
    kld.dcUnreadTexts[key] = text;
    return std::numeric_limits<double>::quiet_NaN();
}

void WriteDouble(TVemoMemIniFile& ini, const std::string& section, const std::string& key, double value,
                 const TKLocationData& kld)
{
    const auto unread = kld.dcUnreadTexts.find(key);
    if (std::isnan(value) && unread != kld.dcUnreadTexts.end())
        ini.WriteString(section, key, unread->second);
    else
        ini.WriteFloat(section, key, value);
}

TKLocationData ReadLocation(const TVemoMemIniFile& ini, const std::string& section)
{
    TKLocationData kld;
    kld.klp = LocationPosOf(ini.ReadInteger(section, "locationuserpick", klpLongLat));
    kld.iColTile = ini.ReadInteger(section, "column", 0);
    kld.iRowTile = ini.ReadInteger(section, "row", 0);
    kld.dLong = ReadDouble(ini, section, kKeyLongitude, kld);
    kld.dLat = ReadDouble(ini, section, kKeyLatitude, kld);
    kld.dXCoord = ReadDouble(ini, section, kKeyXCoord, kld);
    kld.dYCoord = ReadDouble(ini, section, kKeyYCoord, kld);
    kld.sLocation = ini.ReadString(section, "location", "");
    kld.sRemark = ReadRemark(ini, section);
    kld.ClassFactorType = ClassFactorOf(ini.ReadInteger(section, "classfactorpick", cfDWD));
    return kld;
}

void WriteLocation(TVemoMemIniFile& ini, const std::string& section, const TKLocationData& kld)
{
    ini.WriteInteger(section, "locationuserpick", kld.klp);
    ini.WriteInteger(section, "column", kld.iColTile);
    ini.WriteInteger(section, "row", kld.iRowTile);
    WriteDouble(ini, section, kKeyLongitude, kld.dLong, kld);
    WriteDouble(ini, section, kKeyLatitude, kld.dLat, kld);
    WriteDouble(ini, section, kKeyXCoord, kld.dXCoord, kld);
    WriteDouble(ini, section, kKeyYCoord, kld.dYCoord, kld);
    ini.WriteString(section, "location", kld.sLocation);
    WriteRemark(ini, section, kld.sRemark);
    ini.WriteInteger(section, "classfactorpick", kld.ClassFactorType);
}

// The version is read from the executable file as a whole; the file does not change while it
// runs, and the controller creates short-lived stores, so it is read once.
const std::string& ProgramVersion()
{
    static const std::string version = [] {
        int major = 0;
        int minor = 0;
        int release = 0;
        int build = 0;
        GetFileVersion(ApplExeName(), major, minor, release, build);
        return FormatIntDigits(major, 2) + "." + FormatIntDigits(minor, 2) + "." + FormatIntDigits(release, 2) + "." +
               FormatIntDigits(build, 2);
    }();
    return version;
}

} // namespace

// ---- locations --------------------------------------------------------------------------------

void TKLocationData::Init()
{
    *this = TKLocationData{};
}

void TKLocationData::SetTiles(std::int32_t iCol, std::int32_t iRow)
{
    iColTile = iCol;
    iRowTile = iRow;
    klp = klpTile;
}

void TKLocationData::SetLongLat(double dLongitude, double dLatitude)
{
    dLong = dLongitude;
    dLat = dLatitude;
    klp = klpLongLat;
    dcUnreadTexts.erase(kKeyLongitude);
    dcUnreadTexts.erase(kKeyLatitude);
}

void TKLocationData::SetCoords(double dX, double dY)
{
    dXCoord = dX;
    dYCoord = dY;
    klp = klpCoord;
    dcUnreadTexts.erase(kKeyXCoord);
    dcUnreadTexts.erase(kKeyYCoord);
}

std::vector<std::string> TKLocationData::UnreadValues() const
{
    std::vector<std::string> out;
    const std::pair<const char*, double> values[] = {
        {kKeyLongitude, dLong}, {kKeyLatitude, dLat}, {kKeyXCoord, dXCoord}, {kKeyYCoord, dYCoord}};
    for (const auto& [key, value] : values) {
        const auto unread = dcUnreadTexts.find(key);
        if (std::isnan(value) && unread != dcUnreadTexts.end())
            out.push_back(std::string(key) + "=" + ShortForMessage(unread->second));
    }
    return out;
}

// ---- the parameter archive --------------------------------------------------------------------

std::string DatasetEntryName(std::string fileName)
{
    const std::size_t zip = fileName.find(".zip");
    if (zip != std::string::npos)
        fileName.erase(zip, 4);
    return fileName;
}

std::string GetParameterFilePath()
{
    return GetDataDir() + kParameterFileName;
}

bool ParameterFileExists()
{
    return FileExistsReconnect(GetParameterFilePath());
}

// ---- the store --------------------------------------------------------------------------------

TKConfigData::TKConfigData()
{
    sProgramName = kProductName;
    sProgramVersion = ProgramVersion();
    sTimeSpan = "Januar - Dezember";
}

void TKConfigData::UpdateDatasetTexts()
{
    const std::string name = VersionOfUrl(sUrl);
    sDatenbasis = "1951-" + name;
    sDataSource = "KOSTRA-DWD " + name;
}

bool TKConfigData::GetCurrentLocation(TKLocationData& kld) const
{
    if (iSelectedLocation < 0 || static_cast<std::size_t>(iSelectedLocation) >= aLocations.size())
        return false;
    kld = aLocations[static_cast<std::size_t>(iSelectedLocation)];
    return true;
}

void TKConfigData::SetCurrentLocation(const TKLocationData& kld)
{
    if (iSelectedLocation < 0 || static_cast<std::size_t>(iSelectedLocation) >= aLocations.size())
        return;
    aLocations[static_cast<std::size_t>(iSelectedLocation)] = kld;
}

void TKConfigData::AddLocation(const TKLocationData& kld)
{
    aLocations.push_back(kld);
    iSelectedLocation = static_cast<std::int32_t>(aLocations.size()) - 1;
}

void TKConfigData::DeleteLocation(std::int32_t iLocation)
{
    if (iLocation < 0 || static_cast<std::size_t>(iLocation) >= aLocations.size())
        return;
    aLocations.erase(aLocations.begin() + iLocation);
    if (iLocation == iSelectedLocation)
        iSelectedLocation = 0;
    else if (iLocation < iSelectedLocation)
        --iSelectedLocation;
    if (aLocations.empty())
        iSelectedLocation = -1;
}

bool TKConfigData::HasLocation() const
{
    return iSelectedLocation >= 0 && !aLocations.empty();
}

bool TKConfigData::RequiresBezugFile() const
{
    TKLocationData kld;
    return GetCurrentLocation(kld) && kld.klp != klpTile;
}

// ---- known files ------------------------------------------------------------------------------

void TKConfigData::AddNewFile(const TKFile& kf)
{
    const std::string& name = kf.sFileName;
    const std::string version = VersionOfUrl(sUrl);
    // Only the edition's own files by their exact names stand for a duration, the workbook or the
    // parameter archive: a sibling such as "..._D0005.csv.zip.md5" or "....xlsx.bak" would
    // otherwise take the place of the file it belongs to.
    if (TEditionFileNames(version, sUrl).Matches(name)) {
        if (Contains(name, ".xlsx")) {
            dcFiles[kKeyBezugFile] = kf;
            return;
        }
        if (StartsWith(name, kFilePrefixParameter)) {
            dcFiles[kKeyParamFile] = kf;
            return;
        }
        for (const std::int32_t duration : kDurations) {
            if (Contains(name, FormatDuration(version, duration))) {
                dcFiles[duration] = kf;
                return;
            }
        }
    }
    // The keys of the workbook and the parameter archive are never handed out here.
    while (FiFiller == kKeyBezugFile || FiFiller == kKeyParamFile)
        --FiFiller;
    dcFiles[FiFiller] = kf;
    --FiFiller;
}

void TKConfigData::RemoveDeletedFiles(const std::string& sDir)
{
    std::vector<std::int32_t> keys(kDurations.begin(), kDurations.end());
    keys.push_back(kKeyBezugFile);
    keys.push_back(kKeyParamFile);
    for (const std::int32_t key : keys) {
        const auto found = dcFiles.find(key);
        if (found != dcFiles.end() && !FileExistsReconnect(sDir + found->second.sFileName))
            dcFiles.erase(found);
    }
}

bool TKConfigData::HasLocalFiles() const
{
    return !dcFiles.empty();
}

bool TKConfigData::HasFileUpdate(const TKFile& kf) const
{
    for (const auto& [key, known] : dcFiles) {
        if (known.sFileName == kf.sFileName)
            return !IsSameValue(known.dtLastModified, kf.dtLastModified);
    }
    return true;
}

bool TKConfigData::HasParamFile() const
{
    const auto found = dcFiles.find(kKeyParamFile);
    return found != dcFiles.end() && Contains(found->second.sFileName, "2020.") && ParameterFileExists();
}

// ---- loading ----------------------------------------------------------------------------------

void TKConfigData::LoadFromIni(const std::string& sInifile)
{
    const TVemoMemIniFile ini(sInifile);
    AddFromIni(ini);
}

void TKConfigData::AddFromIni(const TVemoMemIniFile& inifile)
{
    sUrl = inifile.ReadString(kGeneral, "path", LastVersionUrl());
    UpdateDatasetTexts();

    const int count = inifile.ReadInteger(kGeneral, "loccount", 0);
    for (const int i : LocationIndices(inifile, count)) {
        aLocations.push_back(ReadLocation(inifile, LocationSection(static_cast<std::size_t>(i))));
        for (const std::string& value : aLocations.back().UnreadValues())
            aLoadProblems.push_back("Der gespeicherte Wert " + value + " des Orts \"" +
                                    ShortForMessage(aLocations.back().sLocation) +
                                    "\" ist keine Zahl. Er bleibt unverändert in der Datei, bis der Ort neu "
                                    "eingegeben wird (Ort bearbeiten).");
    }

    iSelectedLocation = inifile.ReadInteger(kGeneral, "curlocpick", -1);
    if (iSelectedLocation < 0 || static_cast<std::size_t>(iSelectedLocation) >= aLocations.size())
        iSelectedLocation = aLocations.empty() ? -1 : 0;

    if (!sUrl.empty())
        ReadFileSection(inifile);
}

void TKConfigData::ReadFileSection(const TVemoMemIniFile& inifile)
{
    dcFiles.clear();
    if (!inifile.SectionExists(sUrl))
        return;
    const std::vector<std::string> lines = inifile.ReadSectionValues(sUrl);
    if (!lines.empty())
        FiFiller = kFirstFillerKey;
    for (const std::string& line : lines) {
        const std::vector<std::string> parts = SplitString(line, "=");
        if (parts.size() != 2 || Contains(parts[0], "_KOG."))
            continue;
        // A time written under other date settings does not convert; leaving the file out makes
        // the updater offer it again instead of stopping the start-up.
        const auto modified = ParseStoredDateTime(parts[1]);
        if (modified)
            AddNewFile(TKFile{parts[0], *modified});
    }
}

void TKConfigData::ChangeSection(const std::string& s_Url, const std::string& sIniFile)
{
    sUrl = s_Url;
    UpdateDatasetTexts();
    ReloadFiles(sIniFile);
}

void TKConfigData::ReloadFiles(const std::string& sIniFile)
{
    TVemoMemIniFile ini(sIniFile);
    ReadFileSection(ini);
    // Only tidies what the section read; a file that cannot be written now is said by the next
    // save of the store, which writes the same content.
    static_cast<void>(ini.UpdateFile());
    // The ini object writes only changed content; the start-up relies on the file existing from
    // here on, so that the catalogue and the store can be saved into it.
    if (!sIniFile.empty() && !FileExistsReconnect(sIniFile))
        std::ofstream{sIniFile, std::ios::binary};
}

// ---- saving -----------------------------------------------------------------------------------

bool TKConfigData::SaveToIni(const std::string& sInifile)
{
    try {
        TVemoMemIniFile ini(sInifile);
        AddToIni(ini);
        return static_cast<bool>(ini.UpdateFile());
    } catch (const std::exception&) {
        // The ini object writes through a temporary file, so the old file is still intact.
        return false;
    }
}

void TKConfigData::AddToIni(TVemoMemIniFile& inifile) const
{
    inifile.WriteString(kGeneral, "path", sUrl);
    inifile.WriteInteger(kGeneral, "loccount", static_cast<int>(aLocations.size()));
    inifile.WriteInteger(kGeneral, "curlocpick", iSelectedLocation);
    for (std::size_t i = 0; i < aLocations.size(); ++i)
        WriteLocation(inifile, LocationSection(i), aLocations[i]);
    if (sUrl.empty())
        return;
    for (const auto& [key, kf] : dcFiles)
        inifile.WriteString(sUrl, kf.sFileName, StoredDateTimeText(kf.dtLastModified));
}

} // namespace nimbora
