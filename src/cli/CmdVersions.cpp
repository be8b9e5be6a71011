// SPDX-License-Identifier: GPL-3.0-or-later
// versions: the edition catalogue as the program loads it.
#include <iostream>

#include <nlohmann/json.hpp>

#include "CliCommand.h"
#include "CliSession.h"

namespace nimbora::cli {

namespace {

// Returns the enumerator's own spelling ("ktLambert"), not the lowercase names the catalogue
// writes to its ini file. Any value no case matches, ktNone included, ends as "ktNone".
const char* TransformName(TKOSTRA_Transform kv)
{
    switch (kv) {
    case ktLambert: return "ktLambert";
    case ktWGS84: return "ktWGS84";
    case ktNone: break;
    }
    return "ktNone";
}

// Copies the sheet record's worksheet and cell fields under short JSON keys. The version name is
// left out because the caller already puts it into the entry as "name".
nlohmann::json SheetJson(const TKOSTRA_SheetData& sd)
{
    return {{"worksheet", sd.sWorkSheet},
            {"col", sd.sCol},
            {"row", sd.sRow},
            {"nwx", sd.sNW_x},
            {"nwy", sd.sNW_y},
            {"swx", sd.sSW_x},
            {"swy", sd.sSW_y},
            {"sex", sd.sSE_x},
            {"sey", sd.sSE_y},
            {"nex", sd.sNE_x},
            {"ney", sd.sNE_y}};
}

int RunVersions(const TCliGlobals& globals, TCliArgs& args)
{
    const bool bJson = args.Flag("--json");
    args.ExpectEnd();
    TCliSession session(globals, TCliAccess::Reading);

    nlohmann::json list = nlohmann::json::array();
    // Each name is looked up again. Both lookups search from the end, so with duplicate names
    // every row shows the later record, and a name without a sheet record shows the last sheet
    // record.
    for (const auto& name : GetVersionNames()) {
        const TKOSTRA_LinkData ld = FindVersion(name);
        const TKOSTRA_SheetData sd = FindSheetData(name);
        // Text output prints one tab-separated line per version as it goes. Each corner is its x
        // and y text run together with no separator, and corners are split by commas: a sheet with
        // "G" and "H" prints "GH,".
        if (!bJson) {
            std::cout << ld.sVersNr << '\t' << ld.sUrl << "\tfilenums=" << ld.sFileNums
                      << " maxdur=" << ld.iFilterDurMax << " transform=" << TransformName(ld.kvTrans)
                      << " filltile=" << ld.iFillTile << " withgrund=" << (ld.bWithGrunddaten ? 1 : 0)
                      << " worksheet=" << sd.sWorkSheet << " col=" << sd.sCol << " row=" << sd.sRow
                      << " corners=" << sd.sNW_x << sd.sNW_y << ',' << sd.sSW_x << sd.sSW_y << ',' << sd.sSE_x
                      << sd.sSE_y << ',' << sd.sNE_x << sd.sNE_y << '\n';
            continue;
        }
        // JSON entries are collected and printed once after the loop, so an empty catalogue prints
        // "[]".
        list.push_back({{"name", ld.sVersNr},
                        {"url", ld.sUrl},
                        {"fileNums", ld.sFileNums},
                        {"durations", ld.iFilterDurMax},
                        {"transform", TransformName(ld.kvTrans)},
                        {"fillTile", ld.iFillTile},
                        {"withGrunddaten", ld.bWithGrunddaten},
                        {"sheet", SheetJson(sd)}});
    }
    // The replace handler turns invalid UTF-8 in a name or URL into replacement characters instead
    // of throwing from dump.
    if (bJson)
        std::cout << list.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    return 0;
}

const TCliRegistration kRegistration({"versions", "versions [--json]", RunVersions});

} // namespace

} // namespace nimbora::cli
