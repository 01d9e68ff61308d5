# What an installed system gets (cmake --install, and the Debian package scripts/package.sh
# builds with CPack): the program and the password command, the desktop entry, its icon and
# AppStream metadata, and the Debian documents. The shared store folder under /var/lib/zureze
# is made by the package's postinst, with the zureze group.
set(ZOZE_APP_ID org.zureze.ZOZE)
set(ZOZE_MAINTAINER "zureze developers <maintainers@zureze.org>")

# zoze-demo-store makes a demo store, for trying the program without the store system's database.
install(TARGETS ZOZE zoze-setpassword zoze-demo-store RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The store's shared folders belong to the package, so that dpkg knows them; postinst gives them
# to group zureze, and a removal keeps what the store wrote in them.
foreach(folder store/program/LOG store/DAT store/LOG FTPDIR/StoreDD store-system)
  install(DIRECTORY DESTINATION /var/lib/zureze/${folder})
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/${ZOZE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/resources/desktop/${ZOZE_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
configure_file(${CMAKE_SOURCE_DIR}/resources/desktop/${ZOZE_APP_ID}.metainfo.xml
               ${CMAKE_BINARY_DIR}/package/${ZOZE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/${ZOZE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Debian wants the changelog and the manual pages compressed reproducibly (no name or time in the gzip header); a
# package without a Debian revision is native and names it changelog.gz.
configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/changelog.in ${CMAKE_BINARY_DIR}/package/changelog @ONLY)
find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/package/changelog.gz
                   COMMAND ${GZIP_PROGRAM} -9nkf ${CMAKE_BINARY_DIR}/package/changelog
                   DEPENDS ${CMAKE_BINARY_DIR}/package/changelog)

# A manual page per command, made from its --help and --version by help2man and compressed as
# Debian wants. The program answers both without a display; its folders are given as on an
# installed PC (for an account "clerk") rather than the build tree's.
find_program(HELP2MAN help2man)
set(zoze_man_pages)
if(HELP2MAN)
  foreach(command ZOZE zoze-setpassword zoze-demo-store)
    if(command STREQUAL "zoze-demo-store")
      set(summary "make a demo store database to try the program without the store system")
    elseif(command STREQUAL "zoze-setpassword")
      set(summary "write the store database password where the program reads it")
    else()
      set(summary "ordering and production workstation of a branch store")
    endif()
    set(page ${CMAKE_BINARY_DIR}/package/man/${command}.1)
    add_custom_command(
      OUTPUT ${page}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/package/man
      COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_CONFIG_HOME --unset=DISPLAY HOME=/home/clerk
              ZOZE_HOME=${ZOZE_PACKAGE_HOME}
              ${HELP2MAN} --no-info --no-discard-stderr --name=${summary} --output=${page}
              $<TARGET_FILE:${command}>
      COMMAND ${GZIP_PROGRAM} -9nf ${page}
      DEPENDS ${command}
      VERBATIM)
    list(APPEND zoze_man_pages ${page}.gz)
  endforeach()
  install(FILES ${zoze_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(WARNING "help2man is missing (scripts/setup.sh installs it): the package gets no manual pages")
endif()
add_custom_target(zoze_package_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/package/changelog.gz ${zoze_man_pages})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/copyright ${CMAKE_BINARY_DIR}/package/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/docs/setup.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# A sample settings set, as docs/setup.md describes each file.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/packaging/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zureze)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZOZE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ordering and production workstation of a branch store")
# One quoted argument: separate ones would be joined as a list, with ";".
set(CPACK_PACKAGE_DESCRIPTION "The clerk picks the delivery date, types how many of each product the
store wants in each delivery batch, saves, and the order is posted to the
store database (PostgreSQL, ODBC or an embedded SQLite store) and sent to
head office over TCP or FTP.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZOZE_MAINTAINER}")
# The linked libraries (Qt, libcurl, libpq, ICU through Qt, SQLite, mimalloc) come from
# dpkg-shlibdeps; what the program loads at run time is named here: the Qt SQL drivers, the
# SVG icon plugins, the CJK fonts of the screen and of the printed sheets, and what postinst uses.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-psql, libqt6sql6-sqlite, libqt6sql6-odbc, libqt6svg6, fonts-noto-cjk, fonts-arphic-uming, fonts-arphic-ukai, adduser")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "odbc-postgresql, iputils-ping, cups-client, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/debian/postinst
                                       ${CMAKE_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
