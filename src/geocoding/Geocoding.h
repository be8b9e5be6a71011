// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Free-text place search on a Nominatim-compatible server. The XML answer of the last
// successful search is kept; its results are handed out by index as display name, geographic
// position, or position and outline projected to UTM.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frame/Errors.h"
#include "geo/Point.h"
#include "geo/Utm.h"
#include "geocoding/GeocodingConfig.h"
#include "net/HttpClient.h"

namespace nimbora {

// The parsed answer of a search and its result elements.
struct TNominatimAnswer;

using TCADVec3Array = std::vector<TCADVec3>;

// A coordinate pair as the server wrote it: X the longitude, Y the latitude.
struct TStringVec2 {
    std::string X;
    std::string Y;
};
using TStringVec2Array = std::vector<TStringVec2>;

class ENominatimException : public Exception {
public:
    explicit ENominatimException(const std::string& msg, int iErrCode = 0);
    int ErrorCode() const { return FErrorCode; }
    void SetErrorCode(int iErrCode) { FErrorCode = iErrCode; }

private:
    int FErrorCode;
};

// The search text as the request carries it: letters, digits and ! $ ' ( ) * - . @ _ stay,
// a blank becomes "+", every other character is written as its UTF-8 bytes in %XX form.
// Bytes that are not UTF-8 are read as Windows-1252 first.
std::string EncodeSearchText(std::string_view text);

class TGeoCoding {
public:
    // Reads the configuration "adressSuche.SOI" of the shared-files folder.
    TGeoCoding();
    // The time and size limits of the requests come from `limits` (THttpOptions' defaults
    // serve every real server; tests lower them).
    explicit TGeoCoding(std::unique_ptr<TGeoCodingConfig> config, const THttpOptions& limits = {});
    ~TGeoCoding();
    TGeoCoding(const TGeoCoding&) = delete;
    TGeoCoding& operator=(const TGeoCoding&) = delete;

    // Searches `adresse` (UTF-8). A failed request keeps the previous answer and gives false;
    // LastFailure then says why ("TGeoCoding.Retrieve: " after the second attempt over https,
    // "TGeoCoding-1: " otherwise), for the caller to tell. An answer that is not XML raises and
    // also keeps the previous answer. True when the answer was replaced. The progress
    // (THttpClient::SetProgress) is called about every 50 ms while a request waits; raising
    // (EStopped) abandons it.
    bool Retrieve(const std::string& adresse, TUTMDatum datum);
    const std::string& LastFailure() const { return FsLastFailure; }
    void SetProgress(TProgressFunc progress);

    // Keeps `xml`, the text of a search's answer, in place of the previous answer; raises, keeping
    // the previous answer, when it is not XML. Retrieve hands every answer it receives to it.
    void SetAnswer(std::string_view xml);

    int ResultCount() const { return Fnumberofresults; }
    // The results below raise ENominatimException for an index outside the kept answer.
    // The display name is a server's text: its control characters come out as blanks.
    std::string getDisplayName(int i) const;
    // False when "lon" or "lat" is not a number; dLat is then only written when "lon" was one.
    bool osm_lonlat(double& dLon, double& dLat, int currentresult) const;
    // As osm_ex without the outline; every error gives false.
    bool osm(std::string& zone, double& mitterechts, double& mittehoch, int currentresult) const;
    // The result's outline in UTM (easting X, northing Y) of the datum of the last search, the
    // midpoint of its bounding box and the zone of its last point. False, with the midpoint
    // untouched, when the geometry holds no coordinate pair or a point does not convert (an
    // unknown datum; the outline then holds zeros for such points).
    bool osm_ex(std::string& zone, double& mitterechts, double& mittehoch, TCADVec3Array& polygon,
                int currentresult) const;

    // False for no point (corners untouched) and for one point (both corners at it).
    static bool osm_boundingbox(const TCADVec3Array& polygon, TCADVec3& linksunten, TCADVec3& rechtsoben);
    // The centre of the bounding box; a single point is its own midpoint.
    static bool osm_midpoint(const TCADVec3Array& polygon, TCADVec3& mittelpunkt);
    static bool osm_midpoint(const TCADVec3& linksunten, const TCADVec3& rechtsoben, TCADVec3& mittelpunkt);

private:
    std::unique_ptr<TNominatimAnswer> xmlDoc;
    int Fnumberofresults = 0;
    TUTMDatum datum = WGS84;
    std::unique_ptr<TGeoCodingConfig> serverConfig;
    std::unique_ptr<THttpClient> dow;
    std::string FsLastFailure;
};

} // namespace nimbora
