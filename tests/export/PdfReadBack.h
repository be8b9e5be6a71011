// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads a written PDF back through poppler's command-line tools.
#include <string>
#include <vector>

namespace nimbora::test {

// The text of every page as `pdftotext -layout` arranges it (UTF-8, pages split by form feeds).
std::string PdfLayoutText(const std::string& pdf);

// One word with its box in points, y growing downwards from the page top (`pdftotext -bbox`).
struct TPdfWord {
    int Page = 0; // 1-based
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
    std::string Text;
};
std::vector<TPdfWord> PdfWords(const std::string& pdf);

// One font of `pdffonts`: its name and whether it is embedded.
struct TPdfFont {
    std::string Name;
    bool Embedded = false;
};
std::vector<TPdfFont> PdfFonts(const std::string& pdf);

// One text as the content stream draws it: the clip rectangle of its view and the start of its
// baseline, in points from the page's lower left corner (content streams are not compressed).
struct TPdfTextRun {
    int Page = 0; // 1-based
    double ClipX = 0, ClipY = 0, ClipW = 0, ClipH = 0;
    double FontSize = 0;
    double X = 0, Y = 0;
    std::string Text; // as written in the stream, escapes resolved (Windows-1252)
};
std::vector<TPdfTextRun> PdfTextRuns(const std::string& pdf);

// A page rendered by `pdftoppm`; at 72 dpi one pixel is one point.
struct TPdfImage {
    int Width = 0, Height = 0;
    std::string Rgb; // three bytes per pixel, rows from the top
    struct TPixel {
        int R, G, B;
    };
    TPixel At(int x, int y) const;
    // Pixels darker than mid-grey inside [x0, x1) x [y0, y1).
    int DarkPixels(int x0, int y0, int x1, int y1) const;
};
// `heightPx` > 0 renders only that many pixel rows from the top of the page.
TPdfImage PdfRenderFirstPage(const std::string& pdf, const std::string& workDir, int dpi = 72, int heightPx = 0);

} // namespace nimbora::test
