// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The depths of the current location as a KOSTRA XML exchange file.
#include <string>

#include "export/ExportDriver.h"

namespace nimbora {

// The KOSTRA XML exchange file ("dwd:dwd" root, ISO-8859-1).
class TKOSTRA_ExportXML final : public TKOSTRA_ExportBase {
public:
    TKOSTRA_ExportXML(const TKConfigData& config, const TKCoordData& coord);

protected:
    void WriteExport(const std::string& sFileName) override;

private:
    void WriteDocument(const std::string& sFileName, const TKLocationData& kld, bool bHasParamFile) const;
};

} // namespace nimbora
