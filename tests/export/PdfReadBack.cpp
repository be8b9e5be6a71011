// SPDX-License-Identifier: GPL-3.0-or-later
#include "PdfReadBack.h"

#include <cctype>
#include <sstream>
#include <stdexcept>

#include "TestSupport.h"

namespace nimbora::test {

namespace {

// Runs the command through RunProcess and returns its standard output. A non-zero exit code
// becomes a runtime_error that carries the program path and its standard error, so a missing or
// failing poppler tool fails the test instead of yielding empty results.
std::string Run(const std::vector<std::string>& argv)
{
    const TProcessResult r = RunProcess(argv);
    if (r.exitCode != 0)
        throw std::runtime_error(argv.front() + " failed: " + r.err);
    return r.out;
}

// Finds `name="` in the tag's text and parses the number that starts right after the opening
// quote, so `xMin="56.700000"` gives 56.7. Throws when the attribute is absent.
double Attribute(const std::string& tag, const std::string& name)
{
    const std::string key = name + "=\"";
    const auto pos = tag.find(key);
    if (pos == std::string::npos)
        throw std::runtime_error("no " + name + " in " + tag);
    return PointNumber(tag.substr(pos + key.size()));
}

} // namespace

std::string PdfLayoutText(const std::string& pdf)
{
    return Run({"/usr/bin/pdftotext", "-layout", "-enc", "UTF-8", pdf, "-"});
}

std::vector<TPdfWord> PdfWords(const std::string& pdf)
{
    // pdftotext -bbox writes HTML with one <page> element per page and one <word> element per
    // word, each carrying xMin, yMin, xMax and yMax attributes.
    const std::string html = Run({"/usr/bin/pdftotext", "-bbox", "-enc", "UTF-8", pdf, "-"});
    std::vector<TPdfWord> words;
    int page = 0;
    std::size_t pos = 0;
    // Steps from one '<' to the next. Each <page tag raises the counter, so the first page's words
    // get 1, and any tag other than <page or <word is passed over.
    while ((pos = html.find('<', pos)) != std::string::npos) {
        const std::size_t end = html.find('>', pos);
        const std::string tag = html.substr(pos, end - pos + 1);
        pos = end;
        if (tag.starts_with("<page "))
            ++page;
        if (!tag.starts_with("<word "))
            continue;
        // The word's text is taken verbatim between the end of its opening tag and the next
        // </word>, so `<word ...>row0</word>` gives "row0".
        const std::size_t close = html.find("</word>", end);
        TPdfWord& w = words.emplace_back();
        w.Page = page;
        w.XMin = Attribute(tag, "xMin");
        w.YMin = Attribute(tag, "yMin");
        w.XMax = Attribute(tag, "xMax");
        w.YMax = Attribute(tag, "yMax");
        w.Text = html.substr(end + 1, close - end - 1);
    }
    return words;
}

std::vector<TPdfFont> PdfFonts(const std::string& pdf)
{
    // Columns: name type encoding emb sub uni object ID; two header lines.
    std::istringstream lines(Run({"/usr/bin/pdffonts", pdf}));
    std::vector<TPdfFont> fonts;
    std::string line;
    // Reads and drops up to two lines: the column titles and the dashed rule under them.
    for (int header = 0; header < 2 && std::getline(lines, line); ++header) {
    }
    // Example: `F+Name Type 1 Custom yes no no 12 0` splits into nine tokens, and parts[9 - 5] =
    // parts[4] is the emb column "yes", whatever blanks the type holds.
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> parts;
        for (std::string part; fields >> part;)
            parts.push_back(part);
        // A line with fewer than seven tokens cannot hold every column and is passed over.
        if (parts.size() < 7)
            continue;
        // Counted from the end, because the type ("Type 1") contains a blank.
        fonts.push_back({parts.front(), parts[parts.size() - 5] == "yes"});
    }
    return fonts;
}

TPdfImage::TPixel TPdfImage::At(int x, int y) const
{
    // Pixels are stored row by row, three bytes each. For Width 100, pixel (2, 1) starts at byte
    // (1 * 100 + 2) * 3 = 306. Each byte goes through unsigned char because a std::string char may
    // be signed, which keeps the values in 0..255.
    const std::size_t i = (static_cast<std::size_t>(y) * Width + x) * 3;
    return {static_cast<unsigned char>(Rgb[i]), static_cast<unsigned char>(Rgb[i + 1]),
            static_cast<unsigned char>(Rgb[i + 2])};
}

int TPdfImage::DarkPixels(int x0, int y0, int x1, int y1) const
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const TPixel p = At(x, y);
            // A pixel counts when R + G + B < 384, that is, when its average is below 128. Black
            // counts, mid-grey (128, 128, 128) does not, and an empty or inverted rectangle gives
            // 0.
            n += p.R + p.G + p.B < 3 * 128;
        }
    return n;
}

std::vector<TPdfTextRun> PdfTextRuns(const std::string& pdf)
{
    // Each view's text, one operator a line: "x y w h re", "W", "n", "BT", "/F1 size Tf",
    // "r g b rg", "x y Td", "(text) Tj", "ET"; one page's content stream after the other.
    const std::string bytes = ReadFileBytes(pdf);
    std::vector<TPdfTextRun> runs;
    int page = 0;
    // "stream" ends its line with CR LF or LF.
    for (std::size_t pos = 0; (pos = bytes.find("\nstream", pos)) != std::string::npos;) {
        // Moves to the LF that ends the "stream" line, which also skips a CR before it. The
        // substring starts at that LF, so the first line read is empty and matches no operator.
        pos = bytes.find('\n', pos + 1);
        const std::size_t end = bytes.find("endstream", pos);
        std::istringstream lines(bytes.substr(pos, end - pos));
        pos = end;
        ++page;
        // current starts fresh for each stream and is updated operator by operator, so each Tj run
        // takes the clip, font size and position last set before it in the same stream.
        TPdfTextRun current;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream ops(line);
            if (line.ends_with(" re")) {
                ops >> current.ClipX >> current.ClipY >> current.ClipW >> current.ClipH;
            } else if (line.ends_with(" Tf")) {
                std::string font;
                // The font name is read and dropped and only the size is kept, so "/F1 9 Tf" gives
                // 9.
                ops >> font >> current.FontSize;
            } else if (line.ends_with(" Td")) {
                ops >> current.X >> current.Y;
            } else if (line.starts_with("(") && line.ends_with(") Tj")) {
                // Drops the opening parenthesis and the four characters of ") Tj". For "(ab) Tj",
                // of size 7, this is substr(1, 2) = "ab".
                const std::string escaped = line.substr(1, line.size() - 5);
                current.Text.clear();
                for (std::size_t i = 0; i < escaped.size(); ++i) {
                    if (escaped[i] != '\\') {
                        current.Text += escaped[i];
                    } else if (i + 3 < escaped.size() && std::isdigit(static_cast<unsigned char>(escaped[i + 1]))) {
                        current.Text += static_cast<char>(std::stoi(escaped.substr(i + 1, 3), nullptr, 8));
                        i += 3;
                    } else {
                        current.Text += escaped[++i];
                    }
                }
                current.Page = page;
                runs.push_back(current);
            }
        }
    }
    return runs;
}

TPdfImage PdfRenderFirstPage(const std::string& pdf, const std::string& workDir, int dpi, int heightPx)
{
    const std::string prefix = workDir + "/page";
    // -f 1 -l 1 renders only the first page. -singlefile writes prefix.ppm without a page number,
    // which is the name read back below.
    Run({"/usr/bin/pdftoppm", "-r", std::to_string(dpi), "-f", "1", "-l", "1", "-H", std::to_string(heightPx),
         "-singlefile", pdf, prefix});
    const std::string ppm = ReadFileBytes(prefix + ".ppm");
    // "P6 <width> <height> 255" and one whitespace byte before the pixels.
    std::istringstream header(ppm);
    std::string magic;
    int maxValue = 0;
    TPdfImage image;
    header >> magic >> image.Width >> image.Height >> maxValue;
    if (magic != "P6" || maxValue != 255)
        throw std::runtime_error("unexpected pdftoppm output");
    // After the four header fields, tellg stands on the single whitespace byte that ends the
    // header; one byte more reaches the first pixel.
    const auto offset = static_cast<std::size_t>(header.tellg()) + 1;
    image.Rgb = ppm.substr(offset);
    // A 10 x 5 image must carry exactly 150 pixel bytes; any other size is refused.
    if (image.Rgb.size() != static_cast<std::size_t>(image.Width) * image.Height * 3)
        throw std::runtime_error("truncated pdftoppm output");
    return image;
}

} // namespace nimbora::test
