// SPDX-License-Identifier: GPL-3.0-or-later
#include "DatasetFixture.h"

#include "core/EditionCatalogue.h"
#include "frame/AppPaths.h"
#include "tools/ZipWriter.h"

namespace nimbora::test {

TDatasetFixture::TDatasetFixture(std::string version)
    : FsVersion(std::move(version))
{
    // The catalogue is reset here so that Config's FindVersion(FsVersion) looks the edition up
    // among the built-in editions only.
    ResetVersions();
}

void TDatasetFixture::WriteDuration(std::int32_t minutes, const std::vector<std::string>& lines)
{
    // For edition "2010R" and 60 minutes this gives "StatRR_KOSTRA-DWD-2010R_D0060.csv"; the
    // export tests expect that name with ".zip" added.
    const std::string name = "StatRR_KOSTRA-DWD-" + FsVersion + "_D" + FormatDuration(FsVersion, minutes) + ".csv";
    // The header has INDEX_RC and nine HN columns, so each given line should hold one tile index
    // and nine depths; every line ends in CRLF.
    std::string text = "INDEX_RC;HN_001A;HN_002A;HN_003A;HN_005A;HN_010A;HN_020A;HN_030A;HN_050A;HN_100A\r\n";
    for (const std::string& line : lines)
        text += line + "\r\n";
    WriteZipArchive(FDir.File(name + ".zip"), {{name, text}});
    // Only archives recorded here are registered by Config, so a test that writes more archives
    // must call Config again.
    FFiles.push_back(name + ".zip");
}

void TDatasetFixture::WriteParameters(const std::vector<std::string>& lines)
{
    // The parameter archive lives in the data folder, so the data folder is pointed at this
    // fixture's folder first; the CSV inside is named for edition 2020 whatever FsVersion is.
    SetDataDir(Dir());
    std::string text = "INDEX_RC;XI;ALPHA;KAPPA;THETA;ETA\r\n";
    for (const std::string& line : lines)
        text += line + "\r\n";
    WriteZipArchive(FDir.File(kParameterFileName), {{"Parameter_KOSTRA-DWD-2020.csv", text}});
    FFiles.push_back(kParameterFileName);
}

TKConfigData TDatasetFixture::Config(const TKLocationData& kld) const
{
    TKConfigData config;
    config.sProgramVersion = "1.0.0.1";
    config.ChangeSection(FindVersion(FsVersion).sUrl, FDir.File("nimbora.ini"));
    // Only the archives written before this call are in the returned store.
    for (const std::string& file : FFiles)
        config.AddNewFile({file, 45000.0});
    config.AddLocation(kld);
    return config;
}

std::string TDatasetFixture::Dir() const
{
    // The trailing "/" lets callers append a file name directly, as the export tests do with the
    // archive names.
    return FDir.Path().string() + "/";
}

TKLocationData TileLocation(std::int32_t iCol, std::int32_t iRow, TKClassFactor cf)
{
    TKLocationData kld;
    kld.SetTiles(iCol, iRow);
    kld.sLocation = "Testort";
    kld.ClassFactorType = cf;
    return kld;
}

} // namespace nimbora::test
