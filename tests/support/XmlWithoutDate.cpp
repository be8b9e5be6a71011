// SPDX-License-Identifier: GPL-3.0-or-later
#include "XmlWithoutDate.h"

#include <sstream>
#include <string_view>

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace nimbora::test {

std::string XmlWithoutCreationDate(const std::string& file)
{
    pugi::xml_document doc;
    // A failed load only records a failure, and the empty document is then saved and returned.
    EXPECT_TRUE(doc.load_file(file.c_str())) << file;
    // The search starts from the top again after each removal, until no such element is left at
    // any depth.
    for (pugi::xml_node n;
         (n = doc.find_node([](pugi::xml_node x) { return std::string_view(x.name()) == "Erstellungsdatum"; }));)
        n.parent().remove_child(n);
    std::ostringstream text;
    doc.save(text);
    return text.str();
}

} // namespace nimbora::test
