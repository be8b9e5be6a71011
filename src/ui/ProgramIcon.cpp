// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramIcon.h"

#include <QtGlobal>

// The resources of a static library are registered by hand; the macro lives outside namespaces.
static void InitUiResources()
{
    Q_INIT_RESOURCE(ui);
}

namespace nimbora {

QIcon ProgramIcon()
{
    static const bool registered = (InitUiResources(), true);
    (void)registered;
    return QIcon(QStringLiteral(":/nimbora/nimbora.png"));
}

} // namespace nimbora
