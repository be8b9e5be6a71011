// SPDX-License-Identifier: GPL-3.0-or-later
#include "workflow/WindowlessView.h"

#include <iostream>

namespace nimbora {

void TWindowlessView::Message(const std::string& text, TMessageKind)
{
    std::cerr << text << '\n';
}

void TWindowlessView::ShowExportWarnings(const std::vector<TReadWarning>& warnings)
{
    // Each warning becomes its own message, sent through the virtual Message, so it goes to stderr
    // unless a derived view overrides Message.
    for (const TReadWarning& w : warnings)
        Message("Warnung: " + w.Text(), TMessageKind::Warning);
}

} // namespace nimbora
