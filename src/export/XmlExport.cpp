// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/XmlExport.h"

#include <algorithm>
#include <iterator>

#include <pugixml.hpp>

#include "XmlLatin1.h"
#include "core/ClassBounds.h"
#include "core/EditionCatalogue.h"
#include "core/RainYield.h"
#include "frame/DateTimeUtils.h"
#include "frame/Errors.h"
#include "frame/NumberText.h"
#include "frame/ReplacingFile.h"
#include "geo/Tolerance.h"
#include "rain/ParameterCheck.h"

namespace nimbora {

namespace {

// The KOSTRA exchange layout names the DWD's web address as the namespace of its prefix.
constexpr const char* kDwdNamespace = "https://www.dwd.de";
// Appended in brackets to the location's remark in "Bemerkung", or used alone when there is no
// remark.
constexpr const char* kSource = "Quelle: Deutscher Wetterdienst";

// 2024-05-17T09:30:05.123Z
std::string CreationTimeUtc()
{
    return FormatDateTime(R"(yyyy-mm-dd"T"hh":"nn":"ss.zzz"Z")", NowUtc(), StoredFormat());
}

// Names and remarks come from the user and may hold characters XML does not allow.
void AddText(pugi::xml_node parent, const char* name, const std::string& text)
{
    // Every text goes through XmlSafeText before pugixml stores it, so no character that XML
    // forbids reaches the document.
    parent.append_child(name).text().set(XmlSafeText(text).c_str());
}

void SetDurationAttributes(pugi::xml_node d, std::int32_t iDuration)
{
    // Durations are always written in minutes, including those the report shows as hours.
    d.append_attribute("dauer").set_value(IntToStr(iDuration).c_str());
    d.append_attribute("einheit").set_value("min");
}

// The values of one duration (mode 0) or one return period (mode 1), in list order.
std::vector<TKOSTRA_Values> SelectValues(const std::vector<TKOSTRA_Values>& values, double x, int mode)
{
    std::vector<TKOSTRA_Values> selected;
    std::copy_if(values.begin(), values.end(), std::back_inserter(selected), [&](const TKOSTRA_Values& v) {
        // A duration is compared as a double through IsSameValue, the same way a return period is.
        return IsSameValue(mode == 0 ? static_cast<double>(v.dDuration) : v.dAnnual, x);
    });
    return selected;
}

void SaveLatin1(const pugi::xml_document& doc, const std::string& sFileName)
{
    // pugixml writes UTF-8 into memory. The whole text is then converted at once, so that
    // characters above U+00FF turn into character references.
    struct TStringWriter final : pugi::xml_writer {
        std::string text;
        void write(const void* data, std::size_t size) override { text.append(static_cast<const char*>(data), size); }
    } utf8;
    doc.save(utf8, "  ", pugi::format_indent, pugi::encoding_utf8);
    // Replaces the file only when complete: a full disk never leaves a truncated document in
    // place of an earlier one.
    ReplaceFileContent(sFileName, XmlUtf8ToLatin1(utf8.text));
}

} // namespace

TKOSTRA_ExportXML::TKOSTRA_ExportXML(const TKConfigData& config, const TKCoordData& coord)
    : TKOSTRA_ExportBase(config, coord)
{
    // The filter has the form "description|pattern".
    FsExportExtensionFilter = "XML-Datei|*.xml";
    FsExtension = ".xml";
}

void TKOSTRA_ExportXML::WriteExport(const std::string& sFileName)
{
    TKLocationData kld;
    // Without a current location nothing is written and no error is raised.
    if (!FConfig.GetCurrentLocation(kld))
        return;

    const bool bHasParamFile = FConfig.HasParamFile();
    WithComparison([&] { WriteDocument(sFileName, kld, bHasParamFile); });
}

void TKOSTRA_ExportXML::WriteDocument(const std::string& sFileName, const TKLocationData& kld, bool bHasParamFile) const
{
    pugi::xml_document doc;
    // The declaration is built by hand so that it names iso-8859-1, matching the bytes SaveLatin1
    // produces.
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version").set_value("1.0");
    decl.append_attribute("encoding").set_value("iso-8859-1");
    decl.append_attribute("standalone").set_value("yes");

    // The prefix is part of the element name, and the xmlns:dwd attribute below binds it to the
    // namespace.
    pugi::xml_node root = doc.append_child("dwd:dwd");
    root.append_attribute("xmlns:dwd").set_value(kDwdNamespace);

    pugi::xml_node programm = root.append_child("Programm");
    AddText(programm, "Programmname", FConfig.sProgramName);
    AddText(programm, "Programmversion", FConfig.sProgramVersion);
    AddText(programm, "Erstellungsdatum", CreationTimeUtc());

    pugi::xml_node kostra = root.append_child("KOSTRA");
    AddText(kostra, "KOSTRA-Datenquelle", FConfig.sDataSource);
    AddText(kostra, "KOSTRA-Datenbasis", FConfig.sDatenbasis);
    AddText(kostra, "Bemerkung", kld.sRemark.empty() ? std::string(kSource) : kld.sRemark + " (" + kSource + ")");
    AddText(kostra, "Zeitspanne", FConfig.sTimeSpan);
    // The tile number holds row·1000 + column; for example, 87123 gives column 123 and row 87.
    AddText(kostra, "Rasterfeldspalte", IntToStr(FiTile % 1000));
    AddText(kostra, "Rasterfeldzeile", IntToStr(FiTile / 1000));
    AddText(kostra, "Klassenfaktor", ClassFactorText(kld.ClassFactorType));
    AddText(kostra, "Ortsname", kld.sLocation);

    // The edition, found from the configured URL, decides the list of durations and whether
    // "Grunddaten" gets filled.
    const TKOSTRA_LinkData version = FindVersionByUrl(FConfig.sUrl);
    const auto durations = EditionDurations(version);

    pugi::xml_node daten = root.append_child("Daten");
    for (const std::int32_t iDuration : durations) {
        pugi::xml_node d = daten.append_child("D");
        SetDurationAttributes(d, iDuration);
        // Values come in FaValues order within each duration. A duration with no values still gets
        // an empty D element.
        for (const TKOSTRA_Values& v : SelectValues(FaValues, iDuration, 0)) {
            pugi::xml_node t = d.append_child("T");
            t.append_attribute("a").set_value(FormatPointDecimal(v.dAnnual).c_str());
            // hN and RN use the depth with the location's class factor applied, while the
            // catalogue comparison and "Grunddaten" use the unfactored d_hN.
            const double printed = PrintedDepth(v.d_hN, kld.ClassFactorType);
            AddText(t, "hN", FormatPointDecimal(printed));
            AddText(t, "RN", FormatRainYield(iDuration, printed));
            if (bHasParamFile)
                CompareWithCatalogue(iDuration, v.dAnnual, v.d_hN);
        }
    }

    // The "Grunddaten" element is always written, and stays empty for editions without it.
    pugi::xml_node grunddaten = root.append_child("Grunddaten");
    if (version.bWithGrunddaten) {
        for (const double dAnnual : kReturnPeriods) {
            pugi::xml_node t = grunddaten.append_child("T");
            t.append_attribute("a").set_value(FormatPointDecimal(dAnnual).c_str());
            // Values are filtered by period once, then by duration for each row, so the order
            // follows kReturnPeriods and the edition's durations rather than the file.
            const std::vector<TKOSTRA_Values> ofPeriod = SelectValues(FaValues, dAnnual, 1);
            for (const std::int32_t iDuration : durations) {
                for (const TKOSTRA_Values& v : SelectValues(ofPeriod, iDuration, 0)) {
                    pugi::xml_node d = t.append_child("D");
                    SetDurationAttributes(d, iDuration);
                    double upper = 0;
                    double lower = 0;
                    // GetClassBounds takes the upper bound before the lower one. The element order
                    // here is ug, hN, og.
                    GetClassBounds(v.d_hN, upper, lower);
                    AddText(d, "ug", FormatPointDecimal(lower));
                    AddText(d, "hN", FormatPointDecimal(v.d_hN));
                    AddText(d, "og", FormatPointDecimal(upper));
                }
            }
        }
    }

    // The file is touched only after the whole document is built.
    SaveLatin1(doc, sFileName);
}

} // namespace nimbora
