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
    if (!FbQuiet)
        std::cerr << text << '\n';
}

bool TCliUserInterface::Question(const std::string& text)
{
    if (!FbQuiet)
        std::cerr << text << (FbAnswer ? " -> Ja\n" : " -> Nein\n");
    return FbAnswer;
}

std::optional<std::string> TCliUserInterface::SaveFileName(const std::string&)
{
    auto name = std::move(FsSaveName);
    FsSaveName.reset();
    return name;
}

void TCliUserInterface::Progress(std::int64_t iCur, std::int64_t iTotal)
{
    if (!FbTerminal || FbQuiet || iTotal <= 0)
        return;
    const int percent = static_cast<int>(std::min<std::int64_t>(100, iCur * 100 / iTotal));
    if (percent == FiLastPercent && iCur != iTotal)
        return;
    FiLastPercent = percent;
    constexpr int kWidth = 40;
    const int filled = percent * kWidth / 100;
    std::fprintf(stderr, "\r[%s%s] %3d %%", std::string(filled, '#').c_str(), std::string(kWidth - filled, ' ').c_str(),
                 percent);
    if (iCur >= iTotal) {
        std::fputc('\n', stderr);
        FiLastPercent = -1;
    }
    std::fflush(stderr);
}

void TCliUserInterface::OpenFile(const std::string& path)
{
    std::cout << path << '\n';
}

TCliUserInterface& CliUI()
{
    static TCliUserInterface ui;
    return ui;
}

} // namespace nimbora::cli
