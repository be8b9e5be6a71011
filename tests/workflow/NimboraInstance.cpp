// SPDX-License-Identifier: GPL-3.0-or-later
// nimbora-instance DATA_DIR: the program's start-up and shutdown without its window, for tests
// that need a running program beside them. It starts on DATA_DIR as the window does (taking the
// data folder's lock), prints "ready", and shuts down when its input closes. Messages go to
// stderr; exit code 1 when the start-up ended the program.
#include <iostream>
#include <unistd.h>

#include "frame/FormatSettings.h"
#include "workflow/MainWindowHandlers.h"
#include "workflow/WindowlessView.h"

int main(int argc, char** argv)
{
    using namespace nimbora;
    if (argc != 2) {
        std::cerr << "usage: nimbora-instance DATA_DIR\n";
        return 2;
    }
    InitUserFormat();
    TWindowlessView view;
    TWorkflowOptions options;
    options.sDataDir = argv[1];
    TNimboraController controller(view, options);
    TNimboraHandlers handlers(controller, view);
    if (!handlers.FormCreate())
        return 1;
    std::cout << "ready" << std::endl;
    char buf[256];
    while (read(STDIN_FILENO, buf, sizeof buf) > 0) {
    }
    return handlers.FormDestroy() == THandlerResult::Done ? 0 : 2;
}
