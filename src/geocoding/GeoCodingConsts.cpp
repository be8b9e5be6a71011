// SPDX-License-Identifier: GPL-3.0-or-later
#include "geocoding/GeoCodingConsts.h"

namespace nimbora {

TSearchParamArray DefaultSearchParams()
{
    // Each call returns a new vector that the caller owns outright.
    return {"format=xml", "polygon_kml=1", "addressdetails=1", "limit=9999"};
}

} // namespace nimbora
