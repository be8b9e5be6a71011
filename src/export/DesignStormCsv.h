// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A design storm as a CSV file for sewer network simulation: UTF-8, ";"-separated, decimal point;
// lines starting with "#" name the site and the rain, then one row per step.
#include <cstdint>
#include <string>
#include <vector>

#include "rain/DesignStorm.h"

namespace nimbora {

struct TDesignStormInfo {
    std::string sSite;        // the location's name and coordinates
    std::string sTileCaption; // "Rasterfeld: Spalte ..., Zeile ... (INDEX_RC ...)"
    std::string sDataSource;  // "KOSTRA-DWD 2010R"
    std::int32_t iDuration = 0;
    double dAnnual = 0;
    std::int32_t iStep = 0;
    TEulerType type = TEulerType::TypeII;
};

// The file's text for the step depths `steps` (mm, time order). Rows: the end of the step in
// minutes; the step's depth in mm with two decimals; its intensity in l/(s·ha) with one decimal.
// The printed depths are differences of the rounded running total, so that they add up to the
// printed total exactly and each differs from its step by less than 0.01 mm.
std::string DesignStormCsv(const TDesignStormInfo& info, const std::vector<double>& steps);

// Writes DesignStormCsv through a file beside `sPath` that replaces it only when complete.
// Raises EFileError when the file cannot be written.
void WriteDesignStormCsv(const std::string& sPath, const TDesignStormInfo& info, const std::vector<double>& steps);

} // namespace nimbora
