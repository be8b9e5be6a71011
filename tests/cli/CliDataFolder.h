// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A data folder of nimbora-cli's own for one test: an ini with stored locations (Windows-1252, as
// the program writes it), the editions imported into it, and the tool run on it.
#include <memory>
#include <string>
#include <vector>

#include "NginxServer.h"
#include "TestSupport.h"

namespace nimbora::test {

inline const std::string k2010RPath =
    "https://opendata.dwd.de/climate_environment/CDC/grids_germany/return_periods/precipitation/KOSTRA/"
    "KOSTRA_DWD_2010R/asc/";

// The ini section of stored location `i` (klp 0: tile, 1: latitude/longitude).
std::string LocationSection(int i, int klp, int col, int row, const std::string& lon, const std::string& lat,
                            const std::string& name);

// Makes the 2010R edition, at `url`, the selected edition of the ini `ini`.
void UseEditionAt(const std::string& ini, const std::string& url);

// The real 2010R files on a test nginx, as the DWD server lists them.
class TServed2010R {
public:
    TServed2010R();
    // The edition folder's URL ("/data/" on the server; "/slow/" for the slow copy).
    std::string Url(const std::string& folder = "/data/") const { return FServer->Url(folder); }

private:
    TTempDir FDir;
    std::unique_ptr<TNginxServer> FServer;
};

class TCliDataFolder {
public:
    // Writes the ini with `locations` (sections as LocationSection gives them), the first one
    // current, on the 2010R edition.
    explicit TCliDataFolder(const std::vector<std::string>& locations);

    // The ini in the data folder.
    std::string Ini() const { return FData + "/nimbora.ini"; }

    // Runs nimbora-cli --data-dir <folder> with `args`, `env` added to the environment.
    TProcessResult Cli(const std::vector<std::string>& args, const std::vector<std::string>& env = {}) const;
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
