// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's locations, the active edition's download URL and the dataset files known locally,
// loaded from and saved to the program's ini file.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/EditionCatalogue.h"
#include "frame/DateTimeUtils.h"

namespace nimbora {

class TVemoMemIniFile;

enum TKLocationPos : int { klpTile = 0, klpLongLat = 1, klpCoord = 2 };

// Locations cannot be given as projected coordinates in this build.
inline constexpr bool bCoordInputEnabled = false;

struct TKLocationData {
    TKLocationPos klp = klpLongLat;
    std::int32_t iColTile = 0;
    std::int32_t iRowTile = 0;
    double dLong = 0;
    double dLat = 0;
    double dXCoord = 0;
    double dYCoord = 0;
    std::string sLocation;
    std::string sRemark;
    TKClassFactor ClassFactorType = cfDWD;
    // The stored texts of numbers that could not be read, by ini key; such a number is NaN and
    // its text is saved back unchanged until the number is set anew.
    std::map<std::string, std::string> dcUnreadTexts;

    void Init();
    void SetTiles(std::int32_t iCol, std::int32_t iRow);
    void SetLongLat(double dLongitude, double dLatitude);
    void SetCoords(double dX, double dY);
    // "latitude=5,,2517" for each number that could not be read; empty when all were.
    std::vector<std::string> UnreadValues() const;
};

struct TKFile {
    std::string sFileName;
    TDateTime dtLastModified = 0;
};

// The name the exports print as the program's, whichever front-end (GUI or command line) wrote
// them; the ini file's name still follows the program file.
inline constexpr const char* kProductName = "Nimbora";

// The entry a dataset archive holds: its file name without ".zip"
// ("StatRR_KOSTRA-DWD-2010R_D0060.csv.zip" holds "StatRR_KOSTRA-DWD-2010R_D0060.csv").
std::string DatasetEntryName(std::string fileName);

// The distribution-parameter archive of the 2020 edition lives in the data folder.
inline constexpr const char* kParameterFileName = "Parameter_KOSTRA-DWD-2020.csv.zip";
std::string GetParameterFilePath();
bool ParameterFileExists();

// Keys of the known files besides the durations.
inline constexpr std::int32_t kKeyBezugFile = -99;
inline constexpr std::int32_t kKeyParamFile = -98;

class TKConfigData {
public:
    TKConfigData();

    bool GetCurrentLocation(TKLocationData& kld) const;
    void SetCurrentLocation(const TKLocationData& kld);
    void AddLocation(const TKLocationData& kld);
    void DeleteLocation(std::int32_t iLocation);
    bool HasLocation() const;
    bool RequiresBezugFile() const;

    // Never reports: an unwritable file stays as it was. True when the file holds the store
    // afterwards, so that the caller can tell the user.
    bool SaveToIni(const std::string& sInifile);
    void AddToIni(TVemoMemIniFile& inifile) const;
    void LoadFromIni(const std::string& sInifile);
    void AddFromIni(const TVemoMemIniFile& inifile);
    void ChangeSection(const std::string& s_Url, const std::string& sIniFile);

    void AddNewFile(const TKFile& kf);
    void RemoveDeletedFiles(const std::string& sDir);
    bool HasLocalFiles() const;
    bool HasFileUpdate(const TKFile& kf) const;
    bool HasParamFile() const;

    std::string sUrl;
    std::int32_t iSelectedLocation = -1;
    std::vector<TKLocationData> aLocations;
    std::map<std::int32_t, TKFile> dcFiles;
    std::string sProgramName;
    std::string sProgramVersion;
    std::string sDataSource;
    std::string sDatenbasis;
    std::string sTimeSpan;
    // What loading found and could not take: one sentence each, for the user.
    std::vector<std::string> aLoadProblems;

private:
    void UpdateDatasetTexts();
    void ReloadFiles(const std::string& sIniFile);
    void ReadFileSection(const TVemoMemIniFile& inifile);

    std::int32_t FiFiller = 0;
};

} // namespace nimbora
