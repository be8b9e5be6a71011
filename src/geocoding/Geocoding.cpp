// SPDX-License-Identifier: GPL-3.0-or-later
#include "geocoding/Geocoding.h"

#include <algorithm>
#include <cmath>

#include <pugixml.hpp>

#include "frame/NumberText.h"
#include "frame/StringUtils.h"
#include "frame/TextEncoding.h"

namespace nimbora {

// The nodes in results point into doc, so they stay valid only while this same object lives;
// SetAnswer replaces both at once.
struct TNominatimAnswer {
    pugi::xml_document doc;
    // Indexed once, so that reading result i of thousands does not walk the list each time.
    std::vector<pugi::xml_node> results;
};

namespace {

// Raised by ResultNode when no answer is kept yet or the index lies outside it.
constexpr const char* kIndexError = "Nominatim-Fehler: angegebener Index nicht in XML";
// Raised by GeometryPairs when the geokml element yields no mode at all.
constexpr const char* kNodeError = "Nominatim-Fehler: angegebene Knoten nicht in XML";

// The unreserved ASCII characters; each byte of a multibyte UTF-8 character fails every test here
// and is escaped by EncodeSearchText.
bool StaysAsIs(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view("!$'()*-.@_").find(static_cast<char>(c)) != std::string_view::npos;
}

pugi::xml_node ResultNode(const TNominatimAnswer* answer, int i)
{
    // A null answer, before any search has succeeded, is treated like an index out of range, so
    // every accessor raises the same error.
    if (!answer || i < 0 || static_cast<std::size_t>(i) >= answer->results.size())
        throw ENominatimException(kIndexError);
    return answer->results[static_cast<std::size_t>(i)];
}

double ParseOrZero(const std::string& text)
{
    double d = 0;
    // Whether the parse succeeded is ignored: the caller gets whatever is left in d, which starts
    // at 0.
    TryParseDecimal(text, d, TFormatSettings::PointDecimal());
    return d;
}

// Within a relative tolerance of 1e-12 two coordinates count as the same.
bool SameCoordinate(double a, double b)
{
    // For 500000 and 500000.0000001 the tolerance is 5e-7, so they count as the same; near zero
    // the floor of 1e-12 takes over.
    const double eps = std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12);
    return std::fabs(a - b) <= eps;
}

enum class TGeometryMode { None, Line, Point, Place };

TGeometryMode ChooseMode(const pugi::xml_node& geokml)
{
    TGeometryMode mode = TGeometryMode::None;
    // Each child overwrites the mode, so the last child decides, except that a child leading to
    // Place ends the scan at once; a geokml with no children gives None.
    for (const auto& child : geokml.children()) {
        if (std::string_view(child.name()) == "LineString") {
            mode = TGeometryMode::Line;
        } else if (geokml.child("coordinates")) {
            mode = TGeometryMode::Point;
        } else {
            return TGeometryMode::Place;
        }
    }
    return mode;
}

TStringVec2Array LinePairs(const pugi::xml_node& geokml)
{
    TStringVec2Array pairs;
    const std::string text = geokml.child("LineString").child_value("coordinates");
    // KML writes lon,lat[,alt] tuples separated by blanks, so "8.5,47.3,0 8.6,47.4" gives two
    // pairs; a tuple with fewer than two parts is dropped.
    for (const auto& tuple : SplitString(text, " ")) {
        const auto parts = SplitString(tuple, ",");
        if (parts.size() >= 2)
            pairs.push_back({parts[0], parts[1]});
    }
    return pairs;
}

TStringVec2Array PointPairs(const pugi::xml_node& geokml)
{
    // Only the first two fields are used; fewer give an empty list, which makes osm_ex return
    // false through osm_boundingbox.
    const auto parts = SplitString(geokml.child("Point").child_value("coordinates"), ",");
    if (parts.size() < 2)
        return {};
    return {{parts[0], parts[1]}};
}

TStringVec2Array GeometryPairs(const pugi::xml_node& place)
{
    const pugi::xml_node geokml = place.child("geokml");
    switch (ChooseMode(geokml)) {
    case TGeometryMode::Line: return LinePairs(geokml);
    case TGeometryMode::Point: return PointPairs(geokml);
    // Without usable geometry, the place element's own lon and lat attributes supply the single
    // point.
    case TGeometryMode::Place: return {{place.attribute("lon").value(), place.attribute("lat").value()}};
    case TGeometryMode::None: break;
    }
    // None is reached when geokml is missing or has no children.
    throw ENominatimException(kNodeError);
}

} // namespace

ENominatimException::ENominatimException(const std::string& msg, int iErrCode)
    : Exception(msg)
    , FErrorCode(iErrCode)
{
}

std::string EncodeSearchText(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Sanitising first makes the escaped bytes UTF-8, so "Köln Dom" becomes "K%C3%B6ln+Dom".
    for (const char ch : SanitizeUtf8(text)) {
        const auto c = static_cast<unsigned char>(ch);
        if (StaysAsIs(c)) {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            // Two hex digits per byte, high nibble first: 0xC3 becomes %C3.
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

TGeoCoding::TGeoCoding()
    : TGeoCoding(std::make_unique<TGeoCodingConfig>(GeoCodingConfigName))
{
}

TGeoCoding::TGeoCoding(std::unique_ptr<TGeoCodingConfig> config, const THttpOptions& limits)
    : serverConfig(std::move(config))
    , dow(serverConfig->CreateConnection(limits))
{
}

TGeoCoding::~TGeoCoding() = default;

bool TGeoCoding::Retrieve(const std::string& adresse, TUTMDatum datumIn)
{
    // Stored before the request, so after a failed search osm_ex projects the previous answer with
    // this new datum.
    datum = datumIn;
    // Cleared so that a successful search, or one whose answer raises in SetAnswer, leaves no
    // stale message.
    FsLastFailure.clear();
    const std::string url = serverConfig->CreateQuery(EncodeSearchText(adresse));

    std::string buffer;
    try {
        buffer = dow->GetString(url);
    } catch (const Exception& first) {
        // Plain http gets a single attempt.
        if (!serverConfig->IsProtocol(ptHttps)) {
            FsLastFailure = std::string("TGeoCoding-1: ") + first.what();
            return false;
        }
        // Over https the first attempt is repeated once before the user hears of it. The retry
        // fills a fresh buffer, so a half-received first answer cannot end up in front of it.
        try {
            buffer = dow->GetString(url);
        } catch (const Exception& second) {
            FsLastFailure = std::string("TGeoCoding.Retrieve: ") + second.what();
            return false;
        }
    }

    // If this raises, the exception leaves Retrieve with the previous answer and count intact.
    SetAnswer(buffer);
    return true;
}

void TGeoCoding::SetProgress(TProgressFunc progress)
{
    dow->SetProgress(std::move(progress));
}

void TGeoCoding::SetAnswer(std::string_view xml)
{
    // Parsed aside and swapped in only when complete: a broken answer must not leave the count
    // of the previous search pointing into an empty document.
    auto answer = std::make_unique<TNominatimAnswer>();
    // load_buffer copies the text, so the view need not outlive this call.
    const pugi::xml_parse_result parsed = answer->doc.load_buffer(xml.data(), xml.size());
    if (!parsed)
        throw Exception(std::string("Die Antwort des Servers ist kein gültiges XML: ") + parsed.description() +
                        " (Position " + IntToStr(parsed.offset) + ")");
    // Every child of the root element counts as a result, whatever its name; an answer without a
    // root element gives zero results.
    for (const auto& node : answer->doc.document_element().children())
        answer->results.push_back(node);
    xmlDoc = std::move(answer);
    // The count is taken from the new answer only after the swap, so it always matches xmlDoc.
    Fnumberofresults = static_cast<int>(xmlDoc->results.size());
}

std::string TGeoCoding::getDisplayName(int i) const
{
    // A result without display_name gives an empty text, since pugixml returns "" for a missing
    // attribute.
    return PrintableText(ResultNode(xmlDoc.get(), i).attribute("display_name").value());
}

bool TGeoCoding::osm_lonlat(double& dLon, double& dLat, int currentresult) const
{
    const pugi::xml_node place = ResultNode(xmlDoc.get(), currentresult);
    // Nominatim writes a decimal point whatever the user's locale.
    if (!TryParseDecimal(place.attribute("lon").value(), dLon, TFormatSettings::PointDecimal()))
        return false;
    return TryParseDecimal(place.attribute("lat").value(), dLat, TFormatSettings::PointDecimal());
}

bool TGeoCoding::osm(std::string& zone, double& mitterechts, double& mittehoch, int currentresult) const
{
    try {
        TCADVec3Array polygon;
        // ENominatimException derives from Exception, so a bad index or a geometry without a mode
        // also ends in false here.
        return osm_ex(zone, mitterechts, mittehoch, polygon, currentresult);
    } catch (const Exception&) {
        return false;
    }
}

bool TGeoCoding::osm_ex(std::string& zone, double& mitterechts, double& mittehoch, TCADVec3Array& polygon,
                        int currentresult) const
{
    // Cleared first, so the outline is empty even when ResultNode raises for a bad index.
    polygon.clear();
    const pugi::xml_node place = ResultNode(xmlDoc.get(), currentresult);
    // An outline has thousands of points; a conversion that fails fails them all, and the caller
    // says so once.
    bool bFailed = false;
    for (const auto& pair : GeometryPairs(place)) {
        TCADVec3 pt;
        // Latitude comes first, so Y is passed before X; zone is overwritten by each pair, and a
        // longitude no int can hold raises EConvertError through osm_ex.
        if (!TryLatLongToUTM(ParseOrZero(pair.Y), ParseOrZero(pair.X), datum, zone, pt.X, pt.Y))
            bFailed = true;
        polygon.push_back(pt);
    }
    // Checked after the loop, so the outline is complete even when the result is false.
    if (bFailed)
        return false;
    TCADVec3 mittelpunkt;
    // An empty outline fails here because osm_boundingbox returns false for it.
    if (!osm_midpoint(polygon, mittelpunkt))
        return false;
    mitterechts = mittelpunkt.X;
    mittehoch = mittelpunkt.Y;
    return true;
}

bool TGeoCoding::osm_boundingbox(const TCADVec3Array& polygon, TCADVec3& linksunten, TCADVec3& rechtsoben)
{
    if (polygon.empty())
        return false;
    linksunten = polygon.front();
    rechtsoben = polygon.front();
    if (polygon.size() == 1)
        return false;
    // Comparing the first point with itself changes nothing; a point within SameCoordinate's
    // tolerance of the current extreme does not move it.
    for (const auto& pt : polygon) {
        if (pt.X < linksunten.X && !SameCoordinate(pt.X, linksunten.X))
            linksunten.X = pt.X;
        if (pt.Y < linksunten.Y && !SameCoordinate(pt.Y, linksunten.Y))
            linksunten.Y = pt.Y;
        if (pt.X > rechtsoben.X && !SameCoordinate(pt.X, rechtsoben.X))
            rechtsoben.X = pt.X;
        if (pt.Y > rechtsoben.Y && !SameCoordinate(pt.Y, rechtsoben.Y))
            rechtsoben.Y = pt.Y;
    }
    return true;
}

bool TGeoCoding::osm_midpoint(const TCADVec3Array& polygon, TCADVec3& mittelpunkt)
{
    // Tested before the bounding box, which returns false for a single point.
    if (polygon.size() == 1) {
        mittelpunkt = polygon.front();
        return true;
    }
    TCADVec3 linksunten;
    TCADVec3 rechtsoben;
    if (!osm_boundingbox(polygon, linksunten, rechtsoben))
        return false;
    return osm_midpoint(linksunten, rechtsoben, mittelpunkt);
}

bool TGeoCoding::osm_midpoint(const TCADVec3& linksunten, const TCADVec3& rechtsoben, TCADVec3& mittelpunkt)
{
    // Corners (0,0) and (10,4) give (5,2); only X and Y are written, so Z keeps what the caller
    // put there.
    mittelpunkt.X = (linksunten.X + rechtsoben.X) / 2;
    mittelpunkt.Y = (linksunten.Y + rechtsoben.Y) / 2;
    return true;
}

} // namespace nimbora
