// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The PDF report's second table, on a page of its own: for every duration and return period
// the range hN · (1 - UC/100) to hN · (1 + UC/100) of the exact depth hN with its uncertainty UC
// in percent, as the 2020 edition's dataset files give it.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "export/Report.h"
#include "rain/DatasetReader.h"

namespace nimbora {

// The lower (hN · (1 - UC/100), not below 0) or upper (hN · (1 + UC/100)) bound of a depth hN with
// its uncertainty UC in percent.
double UncertaintyBound(double d_hN, double dUncertainty, bool bLower);

class TUncertaintyTable {
public:
    // One row per duration of `durations` (the edition's, EditionDurations). The values are not
    // owned; the object must outlive the report's preparation.
    TUncertaintyTable(const std::vector<TKOSTRA_Values>& values, std::span<const std::int32_t> durations);
    TUncertaintyTable(const TUncertaintyTable&) = delete;
    TUncertaintyTable& operator=(const TUncertaintyTable&) = delete;

    // Whether any value carries an uncertainty.
    static bool HasUncertainties(const std::vector<TKOSTRA_Values>& values);

    // Adds the table's header band, which starts a new page, and its rows. `sStation` and
    // `sTileCaption` head the page, so that it can be cited on its own.
    void AddTo(TReport& report, const std::string& sStation, const std::string& sTileCaption);

private:
    // "Duration", "Lower<T>" or "Upper<T>" of the current row; the missing marker where the depth or its
    // uncertainty is missing.
    std::string FieldValue(const std::string& sField) const;

    const std::vector<TKOSTRA_Values>& FValues;
    std::vector<std::int32_t> FDurations;
    std::size_t FiRow = 0;
    TReportDataSource FDataSource;
};

} // namespace nimbora
