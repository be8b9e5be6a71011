# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack once the package's files are staged: adds the lintian overrides of a package built
# without a maintainer (CPACK_NIMBORA_LINTIAN_OVERRIDES) as usr/share/lintian/overrides/nimbora.
set(folder ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides)
file(MAKE_DIRECTORY ${folder})
file(COPY_FILE ${CPACK_NIMBORA_LINTIAN_OVERRIDES} ${folder}/nimbora)
