// SPDX-License-Identifier: GPL-3.0-or-later
#include "ActionImages.h"

#include <QString>
#include <array>

#include "ProgramIcon.h"

namespace nimbora {

QIcon ActionImage(int index)
{
    // The order of the names is the order of the indexes in the header's list.
    static constexpr std::array<const char*, kActionImageCount> kNames = {"close", "options", "info", "update",
                                                                          "pdf",   "xml",     "add",  "remove"};
    if (index < 0 || index >= kActionImageCount)
        return {};
    ProgramIcon(); // registers the resources
    QIcon icon;
    // Each size is added as its own file, so Qt uses the nearest rendering instead of scaling one
    // image: index 2 gives ":/nimbora/actions/info-16.png" through "info-48.png".
    for (const int size : {16, 24, 32, 48})
        icon.addFile(QStringLiteral(":/nimbora/actions/%1-%2.png").arg(QLatin1String(kNames[index])).arg(size),
                     QSize(size, size));
    return icon;
}

} // namespace nimbora
