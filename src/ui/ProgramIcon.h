// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's icon (a raindrop over the tile raster), for window captions and the
// information dialog.
#include <QIcon>

namespace nimbora {

QIcon ProgramIcon();

} // namespace nimbora
