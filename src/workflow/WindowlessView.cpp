#include "workflow/WindowlessView.h"

#include <iostream>

namespace nimbora {

void TWindowlessView::Message(const std::string& text, TMessageKind)
{
    std::cerr << text << '\n';
}

} // namespace nimbora
