#include "DatasetFixture.h"

#include <cstdlib>
#include <stdexcept>

#include <zip.h>

#include "core/EditionCatalogue.h"
#include "frame/AppPaths.h"

namespace nimbora::test {

void WriteZip(const std::string& path, const std::string& entry, const std::string& text)
{
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (zip == nullptr)
        throw std::runtime_error("cannot create " + path);
    zip_source_t* source = zip_source_buffer(zip, text.data(), text.size(), 0);
    if (source == nullptr || zip_file_add(zip, entry.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
        zip_source_free(source);
        zip_discard(zip);
        throw std::runtime_error("cannot add " + entry);
    }
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        throw std::runtime_error("cannot write " + path);
    }
}

TDatasetFixture::TDatasetFixture(std::string version)
    : FsVersion(std::move(version))
{
    ResetVersions();
}

void TDatasetFixture::WriteDuration(std::int32_t minutes, const std::vector<std::string>& lines)
{
    const std::string name = "StatRR_KOSTRA-DWD-" + FsVersion + "_D" + FormatDuration(FsVersion, minutes) + ".csv";
    std::string text = "INDEX_RC;HN_001A;HN_002A;HN_003A;HN_005A;HN_010A;HN_020A;HN_030A;HN_050A;HN_100A\r\n";
    for (const std::string& line : lines)
        text += line + "\r\n";
    WriteZip(FDir.File(name + ".zip"), name, text);
    FFiles.push_back(name + ".zip");
}

void TDatasetFixture::WriteParameters(const std::vector<std::string>& lines)
{
    SetDataDir(Dir());
    std::string text = "INDEX_RC;XI;ALPHA;KAPPA;THETA;ETA\r\n";
    for (const std::string& line : lines)
        text += line + "\r\n";
    WriteZip(FDir.File(kParameterFileName), "Parameter_KOSTRA-DWD-2020.csv", text);
    FFiles.push_back(kParameterFileName);
}

TKConfigData TDatasetFixture::Config(const TKLocationData& kld) const
{
    TKConfigData config;
    config.sProgramName = "Nimbora";
    config.sProgramVersion = "1.0.0.1";
    config.ChangeSection(FindVersion(FsVersion).sUrl, FDir.File("nimbora.ini"));
    for (const std::string& file : FFiles)
        config.AddNewFile({file, 45000.0});
    config.AddLocation(kld);
    return config;
}

std::string TDatasetFixture::Dir() const
{
    return FDir.Path().string() + "/";
}

TScopedTempFolder::TScopedTempFolder(const std::string& dir)
{
    if (const char* old = std::getenv("TMPDIR"))
        FOld = old;
    setenv("TMPDIR", dir.c_str(), 1);
}

TScopedTempFolder::~TScopedTempFolder()
{
    if (FOld)
        setenv("TMPDIR", FOld->c_str(), 1);
    else
        unsetenv("TMPDIR");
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
