// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Search settings a user interface hands to the place search.

namespace nimbora {

struct TGlobalSearchData {
    int iLimit = 0;     // the most results a user interface lists
    double dRadius = 0; // search radius
};

} // namespace nimbora
