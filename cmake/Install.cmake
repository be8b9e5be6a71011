# SPDX-License-Identifier: GPL-3.0-or-later
# What a user installs: both programs, the template ini, the desktop entry and the icon, the
# manual pages, the bash completion, the copyright file and the changelog, and a Debian package
# of the same layout (cpack -G DEB).
include(GNUInstallDirs)

set(NIMBORA_PACKAGE_MAINTAINER "" CACHE STRING
    "Maintainer of the Debian package, \"Name <address>\": whoever distributes it")

install(TARGETS nimbora nimbora-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/nimbora.ini.default DESTINATION ${CMAKE_INSTALL_DATADIR}/nimbora)
install(FILES ${CMAKE_SOURCE_DIR}/resources/nimbora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/nimbora.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/nimbora.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install(FILES ${CMAKE_SOURCE_DIR}/resources/bash-completion/nimbora-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${CMAKE_SOURCE_DIR}/resources/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Without a maintainer the package says so rather than naming an address nobody reads. The
# changelog's signature needs a host with a dot, as lintian knows no override for it besides
# the one the Maintainer field gets (resources/debian/lintian-overrides).
if(NIMBORA_PACKAGE_MAINTAINER)
  set(nimbora_maintainer "${NIMBORA_PACKAGE_MAINTAINER}")
  set(NIMBORA_CHANGELOG_SIGNATURE "${NIMBORA_PACKAGE_MAINTAINER}")
else()
  set(nimbora_maintainer "Nimbora packager unset <unset@invalid>")
  set(NIMBORA_CHANGELOG_SIGNATURE "Nimbora packager unset <unset@packager.invalid>")
endif()

# gzip -9 without the file's name and time, so that every build gives the same bytes.
function(nimbora_gzip source target)
  execute_process(COMMAND gzip -9nc ${source} OUTPUT_FILE ${target} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${source} failed")
  endif()
endfunction()

set(nimbora_docs ${CMAKE_BINARY_DIR}/docs)
foreach(lang IN ITEMS "" de)
  foreach(page IN ITEMS nimbora nimbora-cli)
    set(page_file ${nimbora_docs}/man/${lang}/${page}.1)
    configure_file(${CMAKE_SOURCE_DIR}/resources/man/${lang}/${page}.1.in ${page_file} @ONLY)
    nimbora_gzip(${page_file} ${page_file}.gz)
    install(FILES ${page_file}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/${lang}/man1)
  endforeach()
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/resources/debian/changelog.in ${nimbora_docs}/changelog @ONLY)
nimbora_gzip(${nimbora_docs}/changelog ${nimbora_docs}/changelog.gz)
install(FILES ${nimbora_docs}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME nimbora)
set(CPACK_PACKAGE_VENDOR "Nimbora")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "KOSTRA-DWD heavy-rain statistics for one site as PDF table or XML file")
# One line each as the package shows it: Debian wants them below 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Nimbora reads the heavy-rain statistics KOSTRA-DWD of the Deutscher"
  "Wetterdienst (DWD, the German weather service) and gives, for one site, the"
  "design precipitation depths of every duration and return period as a PDF"
  "table or a KOSTRA XML file. It keeps a list of sites, knows the editions"
  "2010, 2010R and 2020, and keeps their dataset files up to date from the"
  "DWD's open-data server."
  ""
  "The package holds the program nimbora, whose window speaks German, and the"
  "command-line tool nimbora-cli, which also gives the return period of a"
  "measured rain and Euler design storms.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${nimbora_maintainer}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The libraries the programs link come from dpkg-shlibdeps; xdg-open shows the exported files,
# the server is reached over HTTPS, Qt's own dialogs speak German with Qt's translations, and
# the PDF embeds DejaVu Sans.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, ca-certificates, qt6-translations-l10n, fonts-dejavu-core")
if(NOT NIMBORA_PACKAGE_MAINTAINER)
  # Into the package alone: an installation from the build tree is no package.
  set(CPACK_NIMBORA_LINTIAN_OVERRIDES ${CMAKE_SOURCE_DIR}/resources/debian/lintian-overrides)
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StageLintianOverrides.cmake)
endif()
set(CPACK_GENERATOR DEB)
include(CPack)
