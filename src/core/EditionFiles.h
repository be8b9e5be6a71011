// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The names of the files an edition consists of, as the DWD names them in the edition's download
// folder: "StatRR_KOSTRA-DWD-2010R_D0060.csv.zip" (the dataset of a duration, "_tab" and the like
// may follow the duration), "KOSTRA-DWD-2010R_geog_Bezug.xlsx" (the tile workbook) and
// "Parameter_KOSTRA-DWD-2020.csv.zip" (the parameter archive). The store registers a file as
// the dataset of a duration, the workbook or the parameter archive only under these exact names,
// whether downloaded, imported or read from the ini: a part file, a PDF, a checksum beside an
// archive or a copy under another name would otherwise take the place of the file.
#include <regex>
#include <string>

namespace nimbora {

class TEditionFileNames {
public:
    // The files of catalogue edition `sVersion` (its digit count of durations) whose download
    // folder is `sUrl`. The files name the edition of the DWD folder ("KOSTRA_DWD_2010R" in the
    // URL), which a user-defined edition may call by a name of its own; a URL that names none
    // leaves the edition's own name.
    TEditionFileNames(const std::string& sVersion, const std::string& sUrl);

    // Whether `sName` (a file name without folder) is one of the edition's files.
    bool Matches(const std::string& sName) const;

private:
    std::string FsVersion;
    std::regex FDataset;
    std::regex FWorkbook;
    std::regex FParameter;
};

} // namespace nimbora
