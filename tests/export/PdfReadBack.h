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

// The first page rendered by `pdftoppm` at 72 dpi, so that one pixel is one point.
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
TPdfImage PdfRenderFirstPage(const std::string& pdf, const std::string& workDir);

} // namespace nimbora::test
