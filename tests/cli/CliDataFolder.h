#pragma once
// A data folder of nimbora-cli's own for one test: an ini with stored locations (Windows-1252, as
// the program writes it), the editions imported into it, and the tool run on it.
#include <string>
#include <vector>

#include "TestSupport.h"

namespace nimbora::test {

inline const std::string k2010RPath =
    "https://opendata.dwd.de/climate_environment/CDC/grids_germany/return_periods/precipitation/KOSTRA/"
    "KOSTRA_DWD_2010R/asc/";

// The ini section of stored location `i` (klp 0: tile, 1: latitude/longitude).
std::string LocationSection(int i, int klp, int col, int row, const std::string& lon, const std::string& lat,
                            const std::string& name);

class TCliDataFolder {
public:
    // Writes the ini with `locations` (sections as LocationSection gives them), the first one
    // current, on the 2010R edition.
    explicit TCliDataFolder(const std::vector<std::string>& locations);

    // Runs nimbora-cli --data-dir <folder> with `args`.
    TProcessResult Cli(const std::vector<std::string>& args) const;
    // Imports the edition in `dir` (the real 2010R files by default); fails the test when it fails.
    void Import(const std::string& version = "2010R", const std::string& dir = Data2010R()) const;

    // A path in a temporary folder beside the data folder, for files the tool writes.
    std::string File(const std::string& name) const { return FDir.File(name); }
    const std::string& Data() const { return FData; }

private:
    TTempDir FDir;
    std::string FData = FDir.File("data");
};

} // namespace nimbora::test
