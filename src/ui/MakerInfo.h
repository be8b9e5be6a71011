// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Who makes the program, as the information dialog shows it. The texts are settings of the
// build (cache variables NIMBORA_MAKER_NAME, NIMBORA_MAKER_ADDRESS, NIMBORA_MAKER_WEBSITE,
// NIMBORA_MAKER_EMAIL in src/ui/CMakeLists.txt), placeholders until the maker provides them.
#include <string>

namespace nimbora {

std::string MakerName();
// The postal address on one line.
std::string MakerAddress();
// The web site as shown (a scheme is optional: WWWAdresse adds "http://").
std::string MakerWebSite();
std::string MakerEMail();
// The program's version ("1.0.0.1").
std::string ProgramVersionText();
// The years of the rights notice ("2026" or "2026–2028").
std::string CopyrightYears();

} // namespace nimbora
