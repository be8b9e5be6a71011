// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tells the user at start-up that the program ended unexpectedly last time, and where the
// crash report lies (frame/CrashReport.h writes it).
#include <string>
#include <vector>

class QWidget;

namespace nimbora {

// One message for the reports of earlier runs in `folder` that have not been announced yet;
// nothing when there are none. Answers the reports' paths.
std::vector<std::string> ShowCrashReportNotice(QWidget* parent, const std::string& folder);

} // namespace nimbora
