# The Debian package: `cpack --config build/CPackConfig.cmake -B build/package` makes
# build/package/quillmark_<version>_amd64.deb from the system layout.

set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/quillmark)
string(TIMESTAMP QUILLMARK_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP QUILLMARK_COPYRIGHT_YEAR "%Y" UTC)
configure_file(copyright.in ${CMAKE_CURRENT_BINARY_DIR}/copyright @ONLY)
configure_file(changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
# Debian wants the changelog and the manual page compressed, without a timestamp in
# the gzip header.
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  COMMAND gzip -9nc ${CMAKE_CURRENT_BINARY_DIR}/changelog > ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/quillmark.1.gz
  COMMAND gzip -9nc ${CMAKE_CURRENT_SOURCE_DIR}/quillmark.1 > ${CMAKE_CURRENT_BINARY_DIR}/quillmark.1.gz
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/quillmark.1)
add_custom_target(package_docs ALL
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz ${CMAKE_CURRENT_BINARY_DIR}/quillmark.1.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${doc_dir} COMPONENT app)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz DESTINATION ${doc_dir} COMPONENT app)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/quillmark.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT app)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmark)
set(CPACK_PACKAGE_VERSION ${QUILLMARK_MARKETING_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quillmark developers")
set(CPACK_PACKAGE_CONTACT "The Quillmark developers <hello@quillmark.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "count the days since a date of your choosing")
set(CPACK_PACKAGE_DESCRIPTION
  "Quillmark shows, in your desktop's tray, how many whole calendar days have\n"
  "passed since a date you pick, and keeps the count current across midnight,\n"
  "clock and time-zone changes and waking from sleep. A click opens a panel with\n"
  "the count, the date it counts from, the breakdown into years, months, weeks\n"
  "and days, and a date chooser. quillmark --print serves status bars.")
string(CONCAT CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quillmark.app/")
# The libraries it links come from dpkg-shlibdeps; what Qt loads at run time does not:
# the X11 platform plugin, TLS for the update feed (its library renamed in Debian 13)
# and a session bus to live on.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, libssl3t64 | libssl3, default-dbus-session-bus | dbus-session-bus")
# GNOME shows the item only through the AppIndicator extension.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "ca-certificates, xdg-utils, qt6-wayland, gnome-shell-extension-appindicator")
include(CPack)
