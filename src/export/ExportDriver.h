// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One export of the current location, in two halves: ReadDepths finds its tile and reads the
// tile's depths from the dataset archives; WriteTo lets the concrete format write them into the
// file the caller names. Nothing here talks to the user: the caller asks for the file, and tells
// the result (what the export went without, the file, the parameter check's differences). An
// export object serves exactly one export.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/ConfigStore.h"
#include "geo/TileGrid.h"
#include "rain/DatasetReader.h"

namespace nimbora {

// What an export wrote.
struct TExportResult {
    std::string sFile;
    // A location outside the raster and every duration whose depths could not be read, in the
    // order they were met; the file was written all the same, with the depths missing there.
    std::vector<TReadWarning> warnings;
    // The parameter check's differences of the 2020 edition, when there were any; else empty.
    std::string sComparisonFile;
};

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

    // The first half: the tile of the store's current location and its depths from the dataset
    // archives of `sBasePath`. False without a current location (nothing to export). Raises for a
    // stored tile outside the numbering or coordinates that are no numbers.
    bool ReadDepths(const std::string& sBasePath);
    // The second half, after ReadDepths: writes the depths read to `sTarget`. An existing file
    // there is replaced only with `bOverwrite`, else EFileError is raised and nothing written.
    // The file is replaced only when complete; errors of writing propagate.
    TExportResult WriteTo(const std::string& sTarget, bool bOverwrite);

    std::int32_t Tile() const { return FiTile; }
    const std::vector<TKOSTRA_Values>& Values() const { return FaValues; }
    // A location outside the raster and every duration whose depths could not be read (no file,
    // a damaged archive, no line or a damaged line for the tile, the missing marker), in the order
    // they were met.
    const std::vector<TReadWarning>& Warnings() const { return FaWarnings; }
    const std::string& ExtensionFilter() const { return FsExportExtensionFilter; }
    const std::string& Extension() const { return FsExtension; }

protected:
    // Writes the format to `sFileName`, replacing an existing file.
    virtual void WriteExport(const std::string& sFileName) = 0;
    // Runs `write` as the parameter check of FiTile: the differences it logs are written
    // afterwards, also when `write` fails (the result names the file).
    void WithComparison(const std::function<void()>& write);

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
    std::string FsComparisonFile;
};

} // namespace nimbora
