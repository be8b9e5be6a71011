// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the geocoding server is, how a search request is spelled and how the HTTP connection is
// set up. Read once from the ini file "adressSuche.SOI" (where DefaultFolder finds it); without
// that file the public Nominatim server of OpenStreetMap is used.
#include <memory>
#include <string>

#include "geocoding/GeoCodingConsts.h"
#include "net/HttpClient.h"

namespace nimbora {

class TGeoCodingConfig {
public:
    // Reads `sFileName` + ".SOI" from `sFolder` (empty: DefaultFolder); a missing or unreadable
    // file gives the built-in defaults.
    explicit TGeoCodingConfig(std::string sFileName, std::string sFolder = {});

    // The first of these folders that holds `sFileName` + ".SOI": the user's settings folder
    // ($XDG_CONFIG_HOME/nimbora/), "../share/nimbora/" of an installed program, the shared-files
    // folder beside the program ("Gemeinsame Dateien"); the last when none does.
    static std::string DefaultFolder(const std::string& sFileName = GeoCodingConfigName);

    // The complete request URL for a search text that the caller has already URL-encoded.
    // Nothing is encoded here: server, query and parameters go in exactly as configured.
    std::string CreateQuery(const std::string& adresse) const;
    // An HTTP client with the configured redirect rule, User-Agent, Referer and TLS version;
    // everything else (time-outs, limits) as in `base`.
    std::unique_ptr<THttpClient> CreateConnection(const THttpOptions& base = {}) const;
    // Whether sProtocol is the scheme of `pt` (exact, case-sensitive).
    bool IsProtocol(TProtocolType pt) const;
    // Writes every field back into the configuration file; only an existing file is written,
    // a missing one is reported.
    void Save() const;

    // The TLS floor the ssl value selects: every value up to TLS 1.2 (5) means "TLS 1.2 or
    // newer", since older versions are never offered; a value beyond it asks for TLS 1.3.
    static TTlsMinimum TlsMinimumOf(int iSSLID);

    std::string sInifile;
    std::string sFolder;
    std::string sProtocol = GeoCodingDefaultProtocol;
    std::string sServer = GeoCodingDefaultServer;
    std::string sQuery = GeoCodingDefaultQuery;
    std::string sDelimiter = GeoCodingDefaultDelimiter;
    TSearchParamArray params = DefaultSearchParams();
    std::string sUserAgent = GeoCodingDefaultUserAgent;
    std::string sReferer = GeoCodingDefaultReferer;
    int iPort = GeoCodingDefaultPort;
    int iSSLID = GeoCodingDefaultSSLID;
    bool bRedirect = GeoCodingDefaultRedirect;

private:
    void Load();
};

} // namespace nimbora
