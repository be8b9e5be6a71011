// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a downloaded file must be before it takes the place of the local copy. A captive portal's
// login page answered with 200, an empty body or an archive cut short must never replace a good
// dataset archive or the tile workbook.
#include <string>

namespace nimbora {

// Why the file received for `sFileName` is not what that name promises, or empty when it is: a
// name ending in ".zip" must open as a ZIP archive holding its entry (the name without ".zip"),
// one ending in ".xlsx" as a workbook ("xl/workbook.xml") holding an entry named like `sWorkSheet`
// (the edition's worksheet). Other files (a README, a documentation PDF) are taken as they come.
std::string DownloadedFileProblem(const std::string& sReceivedFile, const std::string& sFileName,
                                  const std::string& sWorkSheet);

} // namespace nimbora
