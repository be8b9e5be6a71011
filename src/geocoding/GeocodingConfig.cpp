// SPDX-License-Identifier: GPL-3.0-or-later
#include "geocoding/GeocodingConfig.h"

#include <filesystem>
#include <limits>

#include "frame/AppPaths.h"
#include "frame/FileNames.h"
#include "frame/NumberText.h"

namespace nimbora {

namespace {

constexpr const char* kServerData = "serverdata";
constexpr const char* kRequest = "request";
constexpr const char* kParameters = "parameters";
constexpr const char* kConnection = "connection";

// Key of the i-th parameter entry, counting from zero: ParamKey(2) gives "param2". Load and Save
// use the same keys, so a saved list reads back in the same order.
std::string ParamKey(std::size_t i)
{
    return "param" + IntToStr(i);
}

} // namespace

// sInifile is declared before sFolder, so it is already set when DefaultFolder(sInifile) runs
// here. Inside its own initialiser, the name sFolder means the parameter, not the member.
TGeoCodingConfig::TGeoCodingConfig(std::string sFileName, std::string sFolder)
    : sInifile(std::move(sFileName))
    , sFolder(sFolder.empty() ? DefaultFolder(sInifile) : std::move(sFolder))
{
    // Load runs after the members' default initialisers, so any key the file lacks keeps its
    // built-in value.
    Load();
}

std::string TGeoCodingConfig::DefaultFolder(const std::string& sFileName)
{
    // An installed program's own folders belong to the system: a user configures another server
    // in the settings folder. Paths are taken as they are: lower-casing them only ever worked on
    // case-insensitive file systems.
    const std::string shared = GetPathGemeinsDateien("", true);
    // The folders are searched in this order. An empty folder name is skipped, and the error_code
    // overload makes an unreadable path count as not found instead of raising.
    for (const std::string& folder : {GetUserConfigDir(), ApplGetSharePath(), shared}) {
        std::error_code ec;
        if (!folder.empty() && std::filesystem::is_regular_file(ToPath(folder + sFileName + GeoCodingConfigExt), ec))
            return folder;
    }
    return shared;
}

void TGeoCodingConfig::Load()
{
    // A missing file is not an error on users' machines: the defaults set at construction stay.
    const auto ini = Create_ExistMemIniFile(sFolder, sInifile, GeoCodingConfigExt, false, 0, nullptr, nullptr);
    if (!ini)
        return;

    sServer = ini->ReadString(kServerData, "server", GeoCodingDefaultServer);
    sQuery = ini->ReadString(kRequest, "querytype", GeoCodingDefaultQuery);
    sDelimiter = ini->ReadString(kRequest, "delimiter", GeoCodingDefaultDelimiter);
    const int iParamCount = ini->ReadInteger(kParameters, "paramcount", 0);
    // A count below one names no parameter of its own; a request without "format=xml" would
    // bring an answer the geocoder cannot read, so such a count also takes the defaults.
    if (iParamCount > 0) {
        // Example: paramcount 2 replaces the default list with the values of param0 and param1. A
        // missing key gives an empty string, which CreateQuery still appends after a delimiter.
        params.assign(static_cast<std::size_t>(iParamCount), std::string());
        for (std::size_t i = 0; i < params.size(); ++i)
            params[i] = ini->ReadString(kParameters, ParamKey(i), "");
    }
    sProtocol = ini->ReadString(kConnection, "protocol", GeoCodingDefaultProtocol);
    sUserAgent = ini->ReadString(kConnection, "useragent", GeoCodingDefaultUserAgent);
    sReferer = ini->ReadString(kConnection, "referer", GeoCodingDefaultReferer);
    iSSLID = ini->ReadInteger(kConnection, "ssl", GeoCodingDefaultSSLID);
    bRedirect = ini->ReadBool(kConnection, "redirect", GeoCodingDefaultRedirect);
    iPort = ini->ReadInteger(kConnection, "port", GeoCodingDefaultPort);
}

void TGeoCodingConfig::Save() const
{
    const auto ini = Create_ExistMemIniFile(sFolder, sInifile, GeoCodingConfigExt, true,
                                            std::numeric_limits<int>::min(), nullptr, nullptr);
    if (!ini)
        return;

    ini->WriteString(kServerData, "server", sServer);
    ini->WriteString(kRequest, "querytype", sQuery);
    ini->WriteString(kRequest, "delimiter", sDelimiter);
    // paramcount is written from the list's size, so the next Load reads exactly these entries
    // back.
    ini->WriteInteger(kParameters, "paramcount", static_cast<int>(params.size()));
    for (std::size_t i = 0; i < params.size(); ++i)
        ini->WriteString(kParameters, ParamKey(i), params[i]);
    ini->WriteString(kConnection, "protocol", sProtocol);
    ini->WriteString(kConnection, "useragent", sUserAgent);
    ini->WriteString(kConnection, "referer", sReferer);
    ini->WriteInteger(kConnection, "ssl", iSSLID);
    ini->WriteBool(kConnection, "redirect", bRedirect);
    ini->WriteInteger(kConnection, "port", iPort);
    ini->UpdateFileOrRaise();
}

std::string TGeoCodingConfig::CreateQuery(const std::string& adresse) const
{
    std::string url = sProtocol + "://" + sServer + ":" + IntToStr(iPort) + sQuery + adresse;
    for (const auto& p : params)
        url += sDelimiter + p;
    return url;
}

TTlsMinimum TGeoCodingConfig::TlsMinimumOf(int iSSLID)
{
    // Any value above GeoCodingDefaultSSLID selects TLS 1.3. That value and every lower one,
    // negatives included, select TLS 1.2.
    return iSSLID > GeoCodingDefaultSSLID ? TTlsMinimum::Tls13 : TTlsMinimum::Tls12;
}

std::unique_ptr<THttpClient> TGeoCodingConfig::CreateConnection(const THttpOptions& base) const
{
    // Starts from a copy of base, so its time-outs, limits and credentials pass through unchanged
    // and only these four fields take the configured values.
    THttpOptions options = base;
    options.bFollowRedirects = bRedirect;
    options.sUserAgent = sUserAgent;
    options.sReferer = sReferer;
    options.tlsMinimum = TlsMinimumOf(iSSLID);
    return std::make_unique<THttpClient>(options);
}

bool TGeoCodingConfig::IsProtocol(TProtocolType pt) const
{
    switch (pt) {
    case ptHttp: return sProtocol == "http";
    case ptHttps: return sProtocol == "https";
    }
    // A pt that neither case handles matches only an empty protocol.
    return sProtocol.empty();
}

} // namespace nimbora
