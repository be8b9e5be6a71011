# SPDX-License-Identifier: GPL-3.0-or-later
# What a user installs: both programs, the template ini, the desktop entry and the icon, the
# manual pages and the bash completion, and a Debian package of the same layout (cpack -G DEB).
include(GNUInstallDirs)

install(TARGETS nimbora nimbora-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/nimbora.ini.default DESTINATION ${CMAKE_INSTALL_DATADIR}/nimbora)
install(FILES ${CMAKE_SOURCE_DIR}/resources/nimbora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/nimbora.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/nimbora.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install(FILES ${CMAKE_SOURCE_DIR}/resources/bash-completion/nimbora-cli
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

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

set(CPACK_PACKAGE_NAME nimbora)
set(CPACK_PACKAGE_VENDOR "Nimbora")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Bemessungsniederschläge nach KOSTRA-DWD als PDF- und XML-Datei")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Nimbora liest die Starkregenstatistik KOSTRA-DWD des Deutschen Wetterdienstes und gibt für einen Standort die "
  "Niederschlagshöhen aller Dauerstufen und Wiederkehrzeiten als PDF-Tabelle oder KOSTRA-XML-Datei aus. Es hält "
  "die Datensätze vom Open-Data-Server des DWD aktuell. Enthält das Programm nimbora und das "
  "Kommandozeilenprogramm nimbora-cli.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Nimbora <nimbora@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The libraries the programs link come from dpkg-shlibdeps; xdg-open shows the exported files,
# the server is reached over HTTPS, and Qt's own dialogs speak German with Qt's translations.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils, ca-certificates, qt6-translations-l10n")
set(CPACK_GENERATOR DEB)
include(CPack)
