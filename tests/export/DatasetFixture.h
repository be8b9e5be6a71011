// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small edition in a temporary folder: dataset archives with chosen lines, optionally the
// parameter archive, and a store registered on them with one location.
#include <cstdint>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/ConfigStore.h"

namespace nimbora::test {

class TDatasetFixture {
public:
    // `version` is a built-in edition ("2010R", "2020"); the catalogue is reset to the built-ins.
    explicit TDatasetFixture(std::string version);

    // The archive of `minutes` with a header line and `lines`.
    void WriteDuration(std::int32_t minutes, const std::vector<std::string>& lines);
    // The parameter archive (header line added) in the data folder, which becomes this folder.
    void WriteParameters(const std::vector<std::string>& lines);

    // A store on the edition with every written file registered and `kld` as its only location.
    TKConfigData Config(const TKLocationData& kld) const;
    // The folder, with a trailing separator.
    std::string Dir() const;
    const TTempDir& Temp() const { return FDir; }

private:
    std::string FsVersion;
    TTempDir FDir;
    std::vector<std::string> FFiles;
};

// A location given as a tile, with a class factor.
TKLocationData TileLocation(std::int32_t iCol, std::int32_t iRow, TKClassFactor cf = cfDWD);

} // namespace nimbora::test
