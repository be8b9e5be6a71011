// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One export of the current location: finds its tile, reads the tile's depths from the dataset
// archives, asks for the target file (and whether to overwrite it) and lets the concrete format
// write it. An export object serves exactly one export.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/ConfigStore.h"
#include "geo/TileGrid.h"
#include "rain/DatasetReader.h"

namespace nimbora {

class TKOSTRA_ExportBase {
public:
    // Neither the store nor the tile grid is owned; both must outlive the export.
    TKOSTRA_ExportBase(const TKConfigData& config, const TKCoordData& coord);
    virtual ~TKOSTRA_ExportBase() = default;
    TKOSTRA_ExportBase(const TKOSTRA_ExportBase&) = delete;
    TKOSTRA_ExportBase& operator=(const TKOSTRA_ExportBase&) = delete;

    // Told once per duration of the edition while the depths are read, iCur from 1 to iTotal.
    void OnExport(TKOSTRAExportCallbackFunc cb) { FcbExport = std::move(cb); }
    // Takes the depths of the export's tile, and what reading them had to go without, from
    // `depths` instead of reading the archives: a batch of locations reads them once for all
    // (ReadTilesValues, with the same store and data folder). A tile that `depths` does not hold
    // is read as usual. Not owned; must outlive ExportDaten.
    void UseReadDepths(const TTileDepthsMap& depths) { FpReadDepths = &depths; }

    // Runs the export with the dataset archives of `sBasePath`. Every outcome reaches the user
    // through UI(); errors of reading or writing propagate to the caller's handler. What the
    // export had to go without is collected in Warnings().
    void ExportDaten(const std::string& sBasePath);

    std::int32_t Tile() const { return FiTile; }
    const std::vector<TKOSTRA_Values>& Values() const { return FaValues; }
    // A location outside the raster and every duration whose depths could not be read (no file,
    // a damaged archive, no line or a damaged line for the tile, the missing marker), in the order
    // they were met; for the caller to show once the export has ended.
    const std::vector<TReadWarning>& Warnings() const { return FaWarnings; }
    const std::string& ExtensionFilter() const { return FsExportExtensionFilter; }
    const std::string& Extension() const { return FsExtension; }

protected:
    // Writes the format to `sFileName`, replacing an existing file.
    virtual void WriteExport(const std::string& sFileName) = 0;
    // Runs `write` as the parameter check of FiTile: the differences it logs are written and
    // shown afterwards, also when `write` fails.
    void WithComparison(const std::function<void()>& write) const;

    std::string FsExportExtensionFilter; // save dialog filter, e.g. "XML-Datei|*.xml"
    std::string FsExtension;             // with the dot; appended when the chosen name lacks it
    const TKConfigData& FConfig;
    const TKCoordData& FCoord;
    std::int32_t FiTile = -1;
    std::vector<TKOSTRA_Values> FaValues;
    std::vector<TReadWarning> FaWarnings;
    TKOSTRAExportCallbackFunc FcbExport;

private:
    const TTileDepthsMap* FpReadDepths = nullptr;

    // The file name the user settles on, or nullopt when the dialog was cancelled.
    std::optional<std::string> AskFileName() const;
};

} // namespace nimbora
