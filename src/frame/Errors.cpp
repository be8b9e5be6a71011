#include "Errors.h"

#include "UserInterface.h"

namespace nimbora {

void ShowError(const std::string& where, const std::exception& e)
{
    UI().Message(where + ": " + e.what(), TMessageKind::Error);
}

} // namespace nimbora
