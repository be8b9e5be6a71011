// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A first run of the program as a user meets it: a program folder that holds only the template
// ini, an empty data folder, and a real nginx serving the 18 real archives and the tile workbook
// of the 2010R edition as that edition's folder. The other editions of the template point at
// folders the server does not have, so nothing but loopback is ever asked.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "NginxServer.h"
#include "RecordingView.h"
#include "TestSupport.h"
#include "frame/FormatSettings.h"
#include "workflow/MainWindowHandlers.h"
#include "workflow/WorkflowController.h"

namespace nimbora::test {

// The dataset files of the 2010R edition as the DWD folder lists them: 18 archives, the workbook.
std::vector<std::string> Edition2010RFiles();

// The URL the template gives the edition `name`.
struct TEditionUrls {
    std::string s2010, s2010R, s2020;
};

// Writes an ini with the built-in catalogue, the editions at `urls`, editions of the user's own
// (name, URL) after them, and "path" = `path`.
void WriteCatalogueIni(const std::string& ini, const TEditionUrls& urls, const std::string& path,
                       const std::vector<std::pair<std::string, std::string>>& userEditions = {});

// A controller with its view and its handlers, on the fixture's folders.
struct TProgram {
    TProgram(const TWorkflowOptions& options);
    TRecordingView view;
    TNimboraController controller;
    TNimboraHandlers handlers;
};

class WorkflowTest : public ::testing::Test {
protected:
    WorkflowTest();
    ~WorkflowTest() override;

    // A program on the data folder; `stored` are the values a previous run kept.
    std::unique_ptr<TProgram> Start(const std::map<std::string, std::string>& stored = {});
    // The options of that program (data folder, short time-outs).
    TWorkflowOptions Options() const;
    // The template beside the program, with the editions at `urls`.
    void WriteTemplate(const TEditionUrls& urls,
                       const std::vector<std::pair<std::string, std::string>>& userEditions = {});
    // Starts a program on the template, asks for the given location at the deferred start and
    // downloads the whole edition.
    std::unique_ptr<TProgram> StartAndDownload(const TKLocationData& kld);
    TEditionUrls ServedUrls() const;
    std::string DataFile(const std::string& name) const { return (FData / name).string(); }
    std::filesystem::path ServedFile(const std::string& name) const { return FServed.Path() / "edition" / name; }
    // Files in the data folder whose name contains ".part" (an unfinished replacement).
    std::vector<std::string> PartFiles() const;

    const TScopedUserFormat FGerman{TFormatSettings::German()};
    TTempDir FProgramDir;
    TTempDir FServed;
    TTempDir FWork;
    std::filesystem::path FData;
    std::unique_ptr<TNginxServer> FServer;
};

// A lat/lon location in the 2010R raster (tile column 2, row 61).
TKLocationData Muensterbusch();

// The data folder as a previous run left it: the 2010R edition downloaded and registered, the
// catalogue at `urls`, the store on 2010R with `locations`.
void WritePreviousRun(const std::filesystem::path& data, const TEditionUrls& urls,
                      const std::vector<TKLocationData>& locations);

} // namespace nimbora::test
