// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The depths of the current location as a one-table PDF report: one row per duration of the
// edition, one column per return period, cells in the form the location's class factor asks for.
#include <cstdint>
#include <string>

#include "export/ExportDriver.h"

namespace nimbora {

class TReport;
struct TReportDataSource;

class TKOSTRA_ExportPDF final : public TKOSTRA_ExportBase {
public:
    TKOSTRA_ExportPDF(const TKConfigData& config, const TKCoordData& coord);

    // Adds the ranges hN · (1 ± UC/100) as a second table on a page of its own. The export then
    // raises Exception when the tile has depths but none with an uncertainty.
    void SetWithUncertainty(bool b) { FbWithUncertainty = b; }

protected:
    // Writes the report; the comparison file of the parameter check is written in every case,
    // also when the report fails.
    void WriteExport(const std::string& sFileName) override;

private:
    void WriteReport(const std::string& sFileName, const TKLocationData& kld);
    void BuildReport(TReport& report, const TReportDataSource& ds, const TKLocationData& kld) const;
    // The number of rows: the edition's durations, never more than the duration table holds.
    std::int32_t DurationCount() const;
    // The text of data field `sField` in the current row ("Duration" or "Amount<T>").
    std::string FieldValue(const std::string& sField) const;

    std::int32_t FiDSCurArray = 0;
    bool bHasParamFile = false;
    bool FbWithUncertainty = false;
};

} // namespace nimbora
