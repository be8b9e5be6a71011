// SPDX-License-Identifier: GPL-3.0-or-later
// kostra-gen: writes a synthetic 2020-style KOSTRA-DWD edition for tests and benchmarks.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "frame/NumberText.h"
#include "tools/KostraGen.h"

namespace {

// Printed to standard output for --help and to standard error with exit code 2 on bad arguments.
constexpr const char* kUsage =
    "usage: kostra-gen --out DIR [--size N] [--seed S]\n"
    "  Writes 22 dataset archives, Parameter_KOSTRA-DWD-2020.csv.zip and the tile workbook of an\n"
    "  N x N grid (default 300, about 16,000 valid tiles) into DIR. The same N and S (default 2020)\n"
    "  always give the same files. The depths that deliberately disagree with their tile's\n"
    "  parameters are listed on standard output.\n";

struct TArgs {
    nimbora::TKostraGenOptions opt;
    bool bHelp = false;
};

// Every option except --help or -h takes the next argument as its value; an unknown option, a
// missing value or a rejected number gives nullopt.
std::optional<TArgs> ParseArgs(int argc, char** argv)
{
    TArgs args;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            args.bHelp = true;
            continue;
        }
        if (i + 1 >= argc)
            return std::nullopt;
        const std::string_view value = argv[++i];
        if (arg == "--out") {
            args.opt.sOutDir = value;
        } else if (arg == "--size") {
            const auto n = nimbora::TryStrToInt(value);
            // At most 999 columns keep column + 1000 * row unique and the tile number within six
            // digits.
            if (!n || *n < 1 || *n > 999)
                return std::nullopt;
            args.opt.iGridSize = *n;
        } else if (arg == "--seed") {
            const auto s = nimbora::TryStrToInt(value);
            if (!s || *s < 0)
                return std::nullopt;
            args.opt.iSeed = static_cast<std::uint32_t>(*s);
        } else {
            return std::nullopt;
        }
    }
    // --out is required unless help was asked for.
    if (!args.bHelp && args.opt.sOutDir.empty())
        return std::nullopt;
    return args;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<TArgs> args = ParseArgs(argc, argv);
    if (!args || args->bHelp) {
        // Bad arguments give exit code 2; help gives 0.
        std::fputs(kUsage, args ? stdout : stderr);
        return args ? 0 : 2;
    }
    try {
        // GenerateEdition needs the folder to exist already.
        std::filesystem::create_directories(args->opt.sOutDir);
        const nimbora::TKostraGenEdition edition = nimbora::GenerateEdition(args->opt);
        std::cout << "grid " << edition.iGridSize << " x " << edition.iGridSize << ", " << edition.aValidTiles.size()
                  << " valid tiles, written to " << args->opt.sOutDir << "\n";
        for (const nimbora::TKostraGenOffValue& o : edition.aOffValues)
            std::cout << "off: tile " << o.iTile << " (column " << o.iTile % 1000 << ", row " << o.iTile / 1000
                      << "), D = " << o.iDuration << " min, T = " << o.dAnnual << " a: catalogue " << o.dCatalogue
                      << " mm, parameters give " << o.dComputed << " mm\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "kostra-gen: " << e.what() << "\n";
        return 1;
    }
}
