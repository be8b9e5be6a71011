#include "TileGrid.h"

#include "TileIndex.h"
#include "TileRows.h"
#include "frame/StringUtils.h"
#include "frame/ZipArchive.h"

namespace nimbora {

TCADVec2 TransformPoint(const TCADVec2& pt, TKOSTRA_Transform)
{
    return pt;
}

bool TKCoordData::LoadTileCoords(const std::string& sFile, const TKOSTRA_SheetData& layout)
{
    FbLoaded = false;
    dcTileToRect.reset();
    if (sFile.empty() || !Contains(sFile, ".xlsx") || !TZipArchive::IsZipFile(sFile))
        return false;

    bool parsed = false;
    {
        const TZipArchive archive(sFile);
        const std::vector<std::string> names = archive.EntryNames();
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (!Contains(names[i], layout.sWorkSheet))
                continue;
            if (FcbPrepareFileFunc)
                FcbPrepareFileFunc();
            std::string worksheet = archive.ReadEntry(i);
            std::vector<TTileEntry> rows;
            parsed = ReadTileRows(worksheet, layout, sFile + " (" + names[i] + ")", FcbLoadCoordsFunc, rows);
            if (parsed)
                dcTileToRect = std::make_shared<const TTileMap>(std::move(rows));
            break;
        }
    }
    FbLoaded = true;
    return parsed;
}

std::int32_t TKCoordData::GetTileFromPoint(const TCADVec2& pt, bool bDoTransform, TKOSTRA_Transform kv) const
{
    if (!dcTileToRect)
        return -1;
    const TCADVec2 q = bDoTransform ? TransformPoint(pt, kv) : pt;
    return dcTileToRect->Find(q, FcbGetTileFunc);
}

void TKCoordData::Reset()
{
    dcTileToRect.reset();
    FbLoaded = false;
}

std::size_t TKCoordData::TileCount() const
{
    return dcTileToRect ? dcTileToRect->Size() : 0;
}

} // namespace nimbora
