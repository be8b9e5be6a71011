// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ReportPdfWriter.h"

#include <hpdf.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <type_traits>

#include "frame/Errors.h"
#include "frame/ReplacingFile.h"
#include "frame/TextEncoding.h"

namespace nimbora {

namespace {

constexpr double kPointsPerUnit = 72.0 / 96.0;
constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kGapX = kReportTextGapX;
constexpr double kGapY = 1;
constexpr double kFrameWidth = 1;

// libharu reports errors through a C callback; unwinding through its C frames is not safe,
// so the callback only records the first error and the writer raises it afterwards.
struct THpdfErrorState {
    HPDF_STATUS Error = HPDF_OK;
    HPDF_STATUS Detail = HPDF_OK;
};

void RecordHpdfError(HPDF_STATUS error, HPDF_STATUS detail, void* userData)
{
    auto* state = static_cast<THpdfErrorState*>(userData);
    if (state->Error == HPDF_OK) {
        state->Error = error;
        state->Detail = detail;
    }
}

struct THpdfDocDeleter {
    void operator()(HPDF_Doc doc) const { HPDF_Free(doc); }
};
using THpdfDocPtr = std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, THpdfDocDeleter>;

// Loads the report font into `doc`, embedded when asked, and answers it in WinAnsiEncoding, the
// single-byte text path of the report (Utf8ToCp1252). A missing or unreadable font file is told by
// name before anything is written: libharu would otherwise fail with a bare error code.
HPDF_Font LoadReportFont(HPDF_Doc doc, const THpdfErrorState& errors, bool bEmbed)
{
    if (doc == nullptr)
        throw Exception("Die PDF-Bibliothek konnte kein Dokument anlegen.");
    const char* file = kReportFontFile;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        throw Exception(std::string("Die Schrift der PDF-Datei fehlt: ") + file +
                        " (aus dem Paket fonts-dejavu-core).");
    const char* name = HPDF_LoadTTFontFromFile(doc, file, bEmbed ? HPDF_TRUE : HPDF_FALSE);
    HPDF_Font font = name != nullptr ? HPDF_GetFont(doc, name, "WinAnsiEncoding") : nullptr;
    if (font == nullptr || errors.Error != HPDF_OK)
        throw Exception(std::string("Die Schrift der PDF-Datei kann nicht gelesen werden: ") + file + ".");
    return font;
}

class TPdfRenderer {
public:
    explicit TPdfRenderer(std::string fileName)
        : FFileName(std::move(fileName))
    {
        FDoc.reset(HPDF_New(&RecordHpdfError, &FErrors));
        FFont = LoadReportFont(FDoc.get(), FErrors, true);
        HPDF_SetCompressionMode(FDoc.get(), HPDF_COMP_NONE);
        Check();
    }

    void AddPage(const TReportPageSettings& settings, const TPreparedPage& prepared)
    {
        FPage = HPDF_AddPage(FDoc.get());
        Check();
        HPDF_Page_SetWidth(FPage, static_cast<HPDF_REAL>(settings.PaperWidth * kPointsPerMm));
        HPDF_Page_SetHeight(FPage, static_cast<HPDF_REAL>(settings.PaperHeight * kPointsPerMm));
        FPageHeight = settings.PaperHeight * kPointsPerMm;
        for (const TReportTextView& view : prepared.Views)
            DrawView(view);
        Check();
    }

    // The document is made in memory and replaces the file only when complete, so that a full
    // disk or a crash never leaves a truncated PDF in place of an earlier one.
    void Save()
    {
        HPDF_SaveToStream(FDoc.get());
        Check();
        std::string bytes(HPDF_GetStreamSize(FDoc.get()), '\0');
        HPDF_UINT32 size = static_cast<HPDF_UINT32>(bytes.size());
        const HPDF_STATUS read = HPDF_ReadFromStream(FDoc.get(), reinterpret_cast<HPDF_BYTE*>(bytes.data()), &size);
        // Reading to the last byte may report the stream's end, which is no fault here.
        if (read == HPDF_STREAM_EOF && FErrors.Error == HPDF_STREAM_EOF)
            FErrors = {};
        Check();
        if (size != bytes.size())
            throw Exception("Die PDF-Bibliothek lieferte das Dokument \"" + FFileName + "\" nicht vollständig.");
        ReplaceFileContent(FFileName, bytes);
    }

private:
    struct TRect {
        double X, Y, W, H; // points, lower left corner
    };

    void Check() const
    {
        if (FErrors.Error == HPDF_OK)
            return;
        if (FErrors.Error == HPDF_FILE_OPEN_ERROR || FErrors.Error == HPDF_FILE_IO_ERROR)
            throw EFileError("Die PDF-Datei \"" + FFileName + "\" kann nicht geschrieben werden.");
        char code[64];
        std::snprintf(code, sizeof code, "0x%04X, Detail %u", static_cast<unsigned>(FErrors.Error),
                      static_cast<unsigned>(FErrors.Detail));
        throw Exception("Fehler der PDF-Bibliothek (" + std::string(code) + ") beim Erzeugen von \"" + FFileName +
                        "\".");
    }

    static HPDF_REAL Pt(double d) { return static_cast<HPDF_REAL>(d); }

    void SetFill(const TReportColor& c)
    {
        HPDF_Page_SetRGBFill(FPage, Pt(c.R / 255.0), Pt(c.G / 255.0), Pt(c.B / 255.0));
    }

    void DrawView(const TReportTextView& view)
    {
        const std::string text = Utf8ToCp1252(view.Text);
        HPDF_Page_SetFontAndSize(FPage, FFont, Pt(view.FontSize));
        const double textWidth = HPDF_Page_TextWidth(FPage, text.c_str());
        const double width = view.AutoWidth ? textWidth / kPointsPerUnit + 2 * kGapX : view.Width;
        const TRect r{view.Left * kPointsPerUnit, FPageHeight - (view.Top + view.Height) * kPointsPerUnit,
                      width * kPointsPerUnit, view.Height * kPointsPerUnit};

        if (view.FillColor) {
            SetFill(*view.FillColor);
            HPDF_Page_Rectangle(FPage, Pt(r.X), Pt(r.Y), Pt(r.W), Pt(r.H));
            HPDF_Page_Fill(FPage);
        }
        if (!text.empty())
            DrawText(view, text, textWidth, r);
        if (view.Frame != fsNone)
            DrawFrame(view.Frame, r);
    }

    void DrawText(const TReportTextView& view, const std::string& text, double textWidth, const TRect& r)
    {
        const double gapX = kGapX * kPointsPerUnit;
        const double gapY = kGapY * kPointsPerUnit;
        double x = r.X + gapX;
        if (view.HAlign == THAlign::Right)
            x = r.X + r.W - gapX - textWidth;
        else if (view.HAlign == THAlign::Center)
            x = r.X + (r.W - textWidth) / 2;
        const double ascent = HPDF_Font_GetAscent(FFont) * view.FontSize / 1000.0;
        const double descent = HPDF_Font_GetDescent(FFont) * view.FontSize / 1000.0; // below 0
        double baseline = r.Y + r.H - gapY - ascent;
        if (view.VAlign == TVAlign::Bottom)
            baseline = r.Y + gapY - descent;
        else if (view.VAlign == TVAlign::Center)
            baseline = r.Y + (r.H - (ascent - descent)) / 2 - descent;

        // A text longer than its view must not run into its neighbours.
        HPDF_Page_GSave(FPage);
        HPDF_Page_Rectangle(FPage, Pt(r.X), Pt(r.Y), Pt(r.W), Pt(r.H));
        HPDF_Page_Clip(FPage);
        HPDF_Page_EndPath(FPage);
        HPDF_Page_BeginText(FPage);
        HPDF_Page_SetFontAndSize(FPage, FFont, Pt(view.FontSize));
        SetFill(view.FontColor);
        HPDF_Page_TextOut(FPage, Pt(x), Pt(baseline), text.c_str());
        HPDF_Page_EndText(FPage);
        HPDF_Page_GRestore(FPage);
    }

    void DrawFrame(unsigned sides, const TRect& r)
    {
        HPDF_Page_SetRGBStroke(FPage, 0, 0, 0);
        HPDF_Page_SetLineWidth(FPage, Pt(kFrameWidth * kPointsPerUnit));
        const auto line = [this](double x1, double y1, double x2, double y2) {
            HPDF_Page_MoveTo(FPage, Pt(x1), Pt(y1));
            HPDF_Page_LineTo(FPage, Pt(x2), Pt(y2));
        };
        const double left = r.X, right = r.X + r.W, bottom = r.Y, top = r.Y + r.H;
        if (sides & fsLeft)
            line(left, bottom, left, top);
        if (sides & fsTop)
            line(left, top, right, top);
        if (sides & fsRight)
            line(right, bottom, right, top);
        if (sides & fsBottom)
            line(left, bottom, right, bottom);
        HPDF_Page_Stroke(FPage);
    }

    std::string FFileName;
    THpdfErrorState FErrors;
    THpdfDocPtr FDoc;
    HPDF_Font FFont = nullptr;
    HPDF_Page FPage = nullptr;
    double FPageHeight = 0;
};

} // namespace

double ReportTextWidth(const std::string& text, double fontSize)
{
    // Reading the font file takes longer than many measurements; each thread keeps its own
    // document, as libharu documents are not shared between threads.
    struct TMeasure {
        THpdfErrorState errors;
        THpdfDocPtr doc{HPDF_New(&RecordHpdfError, &errors)};
        HPDF_Font font = LoadReportFont(doc.get(), errors, false);
    };
    thread_local std::unique_ptr<TMeasure> measure;
    if (!measure)
        measure = std::make_unique<TMeasure>();
    const std::string bytes = Utf8ToCp1252(text);
    const HPDF_TextWidth width = HPDF_Font_TextWidth(measure->font, reinterpret_cast<const HPDF_BYTE*>(bytes.data()),
                                                     static_cast<HPDF_UINT>(bytes.size()));
    return width.width * fontSize / 1000.0 / kPointsPerUnit;
}

void SaveReportAsPdf(const TPreparedReport& report, const std::string& fileName)
{
    TPdfRenderer renderer(fileName);
    for (const TPreparedPage& page : report.Pages)
        renderer.AddPage(report.Page, page);
    renderer.Save();
}

} // namespace nimbora
