// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's pictures for its actions and buttons (the image list ilActions), drawn for
// this program (resources/icons/actions/*.svg, rendered by tools/render-icon.sh at 16, 24, 32 and
// 48 pixels so that they stay sharp at every screen scale).
#include <QIcon>

namespace nimbora {

// The picture at `index` of the list: 0 close, 1 settings, 2 information, 3 update, 4 PDF,
// 5 XML, 6 add, 7 remove. An empty icon outside the list.
QIcon ActionImage(int index);
constexpr int kActionImageCount = 8;

} // namespace nimbora
