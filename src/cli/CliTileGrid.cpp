#include "CliTileGrid.h"

#include "core/EditionCatalogue.h"
#include "frame/Errors.h"
#include "frame/NumberText.h"

namespace nimbora::cli {

double ParseCliNumber(const std::string& text, const std::string& option)
{
    // Scripts write a decimal point whatever the user's locale; a comma is forgiven.
    if (const auto d = TryStrToFloat(text, TFormatSettings::EnglishUS()))
        return *d;
    if (const auto d = TryStrToFloat(text, TFormatSettings::German()))
        return *d;
    throw EUsageError(option + " needs a number, not \"" + text + "\"");
}

bool LoadTileGrid(const TCliSession& session, TKCoordData& coord)
{
    const TKConfigData& config = session.Config();
    const auto it = config.dcFiles.find(kKeyBezugFile);
    if (it == config.dcFiles.end())
        return false;
    const std::string sFile = session.DataDir() + it->second.sFileName;
    if (!coord.LoadTileCoords(sFile, FindSheetData(VersionOfUrl(config.sUrl))))
        throw Exception("Die Koordinatendatei \"" + sFile + "\" konnte nicht gelesen werden.");
    return true;
}

} // namespace nimbora::cli
