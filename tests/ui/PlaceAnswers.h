// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A test nginx that answers place searches, and the place search dialog's geocoder pointed at
// it while the object lives. Answers: "Berlin" (two places), "Viele Orte" (25 places "Ort 1"
// ... "Ort 25" at 10.01/50.01 ...), "Kaputt" (one place whose longitude is no number); any
// other text is answered with 404.
#include <memory>
#include <string>

#include "NginxServer.h"
#include "TestSupport.h"
#include "geocoding/Geocoding.h"
#include "geocoding/GeocodingConfig.h"
#include "ui/PlaceSearchDialog.h"

namespace nimbora::test {

// Owns three temporary folders, the nginx server that serves them, and the geocoder config. It
// cannot be copied because its destructor resets the dialog's global geocoder factory.
class TPlaceServer {
public:
    TPlaceServer()
    {
        TNginxOptions options;
        // The server serves the search folder. Each answer is a file named after the text the
        // dialog sends.
        options.sSearchDir = FSearch.Path().string();
        options.sDataDir = FData.Path().string();
        FServer = std::make_unique<TNginxServer>(options);
        Answer("Berlin", Place("Berlin, Deutschland", "13.3888599", "52.5170365") +
                             Place("Berlin, Wisconsin", "-88.94", "43.97"));
        std::string many;
        for (int i = 1; i <= 25; ++i) {
            // Zero-padding keeps the coordinates distinct and exact. For example, i = 3 gives
            // "03", so "Ort 3" sits at 10.03/50.03, and i = 25 gives 10.25/50.25.
            const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
            many += Place("Ort " + std::to_string(i), "10." + n, "50." + n);
        }
        // The file name has "+" where "Viele Orte" has its space, because that is how the text
        // arrives at the server.
        Answer("Viele+Orte", many);
        // "Ost" is not a number, so the dialog has to handle an unreadable longitude.
        Answer("Kaputt", Place("Ohne Länge", "Ost", "50.5"));
        // The config file is named after the "adressSuche" config the factory creates. It points
        // the geocoder at localhost and at the port this server listens on.
        WriteFileBytes(FConfig.File("adressSuche.SOI"),
                       "[serverdata]\nserver=127.0.0.1\n[connection]\nprotocol=http\nport=" +
                           std::to_string(FServer->Port()) + "\n");
        const std::string folder = FConfig.Path().string() + "/";
        // The lambda holds its own copy of `folder`, so every geocoder the dialog creates while
        // this object lives reads that config.
        TKOSTRAOSM::SetGeoCodingFactory([folder] {
            return std::make_unique<TGeoCoding>(std::make_unique<TGeoCodingConfig>("adressSuche", folder));
        });
    }
    // Clearing the factory gives code that runs later the dialog's default geocoding again.
    ~TPlaceServer() { TKOSTRAOSM::SetGeoCodingFactory({}); }
    TPlaceServer(const TPlaceServer&) = delete;
    TPlaceServer& operator=(const TPlaceServer&) = delete;

private:
    static std::string Place(const std::string& name, const std::string& lon, const std::string& lat)
    {
        // Every place is one self-closing element. Only lat, lon and display_name differ between
        // places.
        return "  <place place_id=\"1\" osm_type=\"node\" osm_id=\"2\" lat=\"" + lat + "\" lon=\"" + lon +
               "\" display_name=\"" + name + "\" class=\"place\" type=\"city\" importance=\"0.5\"/>\n";
    }
    void Answer(const std::string& sentText, const std::string& places)
    {
        // Wraps the places in one searchresults document per answer file.
        WriteFileBytes(FSearch.File(sentText + ".xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<searchresults timestamp=\"now\">\n" + places +
                           "</searchresults>\n");
    }

    TTempDir FSearch;
    TTempDir FData;
    TTempDir FConfig;
    // Declared after the folders, so the server is destroyed before the folders it serves are
    // removed.
    std::unique_ptr<TNginxServer> FServer;
};

} // namespace nimbora::test
