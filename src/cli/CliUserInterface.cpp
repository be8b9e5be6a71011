// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliUserInterface.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace nimbora::cli {

TCliUserInterface::TCliUserInterface()
    : FbTerminal(isatty(STDERR_FILENO) == 1)
{
}

void TCliUserInterface::Message(const std::string& text, TMessageKind)
{
    EndBarLine();
    std::cerr << text << '\n';
}

bool TCliUserInterface::Question(const std::string& text)
{
    EndBarLine();
    // No input is read and every question is answered No. The question and its answer are still
    // printed, so a log shows what was decided.
    std::cerr << text << " -> Nein\n";
    return false;
}

void TCliUserInterface::OpenFile(const std::string& path)
{
    std::cout << path << '\n';
}

void TCliUserInterface::ShowStatusText(const std::string& text, bool bWidenToText)
{
    // A text that does not widen its panel is dropped. A widening text is prefixed with the last
    // step counter text, e.g. "[3/19] ".
    if (!bWidenToText)
        return;
    EndBarLine();
    std::cerr << '[' << FsStep << "] " << text << '\n';
}

void TCliUserInterface::ProgressStart(std::int64_t iMax)
{
    FiMax = iMax;
    // Resetting to -1 makes the first position draw, even at 0 %.
    FiLastPercent = -1;
}

void TCliUserInterface::ProgressPosition(std::int64_t iPosition)
{
    DrawBar(iPosition);
}

void TCliUserInterface::ProgressEnd()
{
    EndBarLine();
}

void TCliUserInterface::ShowExportWarnings(const std::vector<TReadWarning>& warnings)
{
    FbWarningsShown = FbWarningsShown || !warnings.empty();
    TWindowlessView::ShowExportWarnings(warnings);
}

void TCliUserInterface::DrawBar(std::int64_t iPosition)
{
    if (!FbTerminal || FiMax <= 0)
        return;
    // Position 250 of 1000 gives 25 %. Positions below 0 or above FiMax are clamped to 0..100, and
    // only a change of whole percent redraws.
    const int percent = static_cast<int>(std::clamp<std::int64_t>(iPosition * 100 / FiMax, 0, 100));
    if (percent == FiLastPercent)
        return;
    FiLastPercent = percent;
    constexpr int kWidth = 40;
    // At 25 %, 10 of the 40 columns are '#'. The leading '\r' draws over the same line each time.
    const int filled = percent * kWidth / 100;
    std::fprintf(stderr, "\r[%s%s] %3d %%", std::string(filled, '#').c_str(), std::string(kWidth - filled, ' ').c_str(),
                 percent);
    std::fflush(stderr);
    FbBarOnLine = true;
}

void TCliUserInterface::EndBarLine()
{
    // The newline ends a drawn bar so the next text starts on its own line. Resetting
    // FiLastPercent lets a later bar redraw from the start.
    if (FbBarOnLine)
        std::fputc('\n', stderr);
    FbBarOnLine = false;
    FiLastPercent = -1;
}

TCliUserInterface& CliUI()
{
    static TCliUserInterface ui;
    return ui;
}

} // namespace nimbora::cli
