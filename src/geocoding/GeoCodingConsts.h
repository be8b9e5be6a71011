// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Names and defaults shared by the geocoding configuration and the geocoder.
#include <string>
#include <vector>

namespace nimbora {

enum TProtocolType : int { ptHttp = 0, ptHttps = 1 };

// Query parameters, each written as name=value (UTF-8).
using TSearchParamArray = std::vector<std::string>;

// The parameters a search sends when the configuration names none: an XML answer with the
// outline of each place, its address parts and no practical limit on the number of results.
TSearchParamArray DefaultSearchParams();

// The configuration file: base name and extension, in the shared-files folder.
inline constexpr const char* GeoCodingConfigName = "adressSuche";
inline constexpr const char* GeoCodingConfigExt = ".SOI";

// Built-in server settings: the public Nominatim server of OpenStreetMap.
inline constexpr const char* GeoCodingDefaultProtocol = "https";
inline constexpr const char* GeoCodingDefaultServer = "nominatim.openstreetmap.org";
inline constexpr const char* GeoCodingDefaultQuery = "/search?q=";
inline constexpr const char* GeoCodingDefaultDelimiter = "&";
inline constexpr const char* GeoCodingDefaultUserAgent = "Ombrilo";
// The product has no web site of its own to name, so no Referer is sent unless configured.
inline constexpr const char* GeoCodingDefaultReferer = "";
inline constexpr int GeoCodingDefaultPort = 443;
// The TLS setting as the ordinal of the protocol-version list sslvSSLv2 (0), sslvSSLv23,
// sslvSSLv3, sslvTLSv1, sslvTLSv1_1, sslvTLSv1_2 (5).
inline constexpr int GeoCodingDefaultSSLID = 5;
inline constexpr bool GeoCodingDefaultRedirect = true;

} // namespace nimbora
