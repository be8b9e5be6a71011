// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Renders a prepared report as a PDF file with libharu.
#include <string>

#include "export/Report.h"

namespace nimbora {

// The font of every text, embedded into the PDF so that the file shows the same on every
// reader; Debian's fonts-dejavu-core installs it.
inline constexpr const char* kReportFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Writes every prepared page. Texts use kReportFontFile in WinAnsiEncoding (so umlauts and "ß"
// print), content streams are not compressed. A text view has inner gaps of 2 units left and
// right and 1 unit above and below its text and clips its text to its rectangle; frames are 1
// unit wide and black. Replaces an existing file.
// Raises EFileError when the file cannot be written and Exception on any other PDF error, among
// them a missing font file (then nothing is written).
void SaveReportAsPdf(const TPreparedReport& report, const std::string& fileName);

// The width of a text view's text in report units as SaveReportAsPdf prints it at `fontSize`
// points, without the inner gaps (kReportTextGapX on either side). Raises Exception when the font
// file cannot be read.
double ReportTextWidth(const std::string& text, double fontSize);
inline constexpr double kReportTextGapX = 2;

} // namespace nimbora
