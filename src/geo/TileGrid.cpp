// SPDX-License-Identifier: GPL-3.0-or-later
#include "TileGrid.h"

#include "TileIndex.h"
#include "TileRows.h"
#include "frame/NumberText.h"
#include "frame/StringUtils.h"
#include "frame/UserInterface.h"
#include "frame/ZipArchive.h"

namespace nimbora {

namespace {

// One notice for all rows left out, by cause.
void TellSkippedRows(const std::string& sFile, const TSkippedTileRows& skipped)
{
    std::vector<std::string> causes;
    const auto add = [&](std::size_t count, const char* cause) {
        if (count > 0)
            causes.push_back(std::string(cause) + ": " + IntToStr(count));
    };
    add(skipped.iNoNumber, "Eckkoordinate ist keine Zahl");
    add(skipped.iNoArea, "Kachel ohne Fläche");
    add(skipped.iOutsideNumbering, "Spalte oder Zeile außerhalb der Kachelnummerierung");
    UI().Message("Die Koordinatendatei \"" + sFile + "\" enthält " + IntToStr(skipped.Total()) +
                     " Zeile(n), die keine Kachel beschreiben; sie wurden übersprungen (" + JoinStrings(causes, ", ") +
                     ").",
                 TMessageKind::Warning);
}

} // namespace

TCADVec2 TransformPoint(const TCADVec2& pt, TKOSTRA_Transform)
{
    return pt;
}

bool TKCoordData::LoadTileCoords(const std::string& sFile, const TKOSTRA_SheetData& layout)
{
    FbLoaded = false;
    dcTileToRect.reset();
    FsFile.clear();
    if (sFile.empty() || !Contains(sFile, ".xlsx") || !TZipArchive::IsZipFile(sFile))
        return false;

    bool parsed = false;
    TSkippedTileRows skipped;
    {
        const TZipArchive archive(sFile, kMaxWorksheetSize);
        const std::vector<std::string> names = archive.EntryNames();
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (!Contains(names[i], layout.sWorkSheet))
                continue;
            if (FcbPrepareFileFunc)
                FcbPrepareFileFunc();
            std::string worksheet = archive.ReadEntry(i);
            std::vector<TTileEntry> rows;
            parsed = ReadTileRows(worksheet, layout, sFile + " (" + names[i] + ")", FcbLoadCoordsFunc, rows, skipped);
            if (parsed) {
                dcTileToRect = std::make_shared<const TTileMap>(std::move(rows));
                FsFile = sFile;
            }
            break;
        }
    }
    FbLoaded = true;
    if (skipped.Total() > 0)
        TellSkippedRows(sFile, skipped);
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
    FsFile.clear();
    FbLoaded = false;
}

std::size_t TKCoordData::TileCount() const
{
    return dcTileToRect ? dcTileToRect->Size() : 0;
}

} // namespace nimbora
