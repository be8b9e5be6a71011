// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An exported XML file as text without its time of writing, so that two exports of the same
// location compare equal.
#include <string>

namespace nimbora::test {

// The document of `file` saved anew without its "Erstellungsdatum" elements; records a test
// failure when the file is no XML.
std::string XmlWithoutCreationDate(const std::string& file);

} // namespace nimbora::test
