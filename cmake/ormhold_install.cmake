# What `cmake --install` puts where (GNUInstallDirs places under the prefix,
# DESTDIR honoured), and the Debian package `cpack -G DEB` makes of it
# (scripts/package.sh).
include(GNUInstallDirs)

# Debian keeps games in /usr/games (on every user's PATH); the tools are
# ordinary programs in bin.
set(ORMHOLD_INSTALL_GAMESDIR games CACHE STRING "Where the client is installed, relative to the prefix")
# The package's version: the client's "1.105-w32-rc1" as Debian orders it.
set(ORMHOLD_PACKAGE_VERSION 1.105~rc1)

install(TARGETS ormhold-devserver ormhold-keytool ormhold-soundpack ormhold-soundpack-list
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The development server finds the key set installed beside it. Only the
# development set a build makes for itself is installed: a key set of one's
# own (ORMHOLD_KEY_DIR) holds a real server's private key, which no package
# may carry; its devserver is given --keys.
if(NOT ORMHOLD_KEY_DIR)
  set(devserver_keys ${CMAKE_INSTALL_DATADIR}/ormhold/devserver-keys)
  install(FILES ${ORMHOLD_KEY_SET_DIR}/server.key ${ORMHOLD_KEY_SET_DIR}/root.pub DESTINATION ${devserver_keys})
  file(RELATIVE_PATH keys_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/ormhold/devserver-keys)
  target_compile_definitions(ormhold_devserver PRIVATE ORMHOLD_DEVSERVER_INSTALLED_KEYS="${keys_from_bin}")
endif()

set(packaging ${CMAKE_SOURCE_DIR}/packaging)
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging_out})

# Manual pages and the changelog are installed compressed, without a time stamp.
set(tool_manuals ormhold-devserver.1 ormhold-keytool.1 ormhold-soundpack.1 ormhold-soundpack-list.1)
set(compressed)
foreach(file ormhold.6 ${tool_manuals} changelog)
  add_custom_command(OUTPUT ${packaging_out}/${file}.gz
    COMMAND gzip -9n -c ${packaging}/${file} > ${packaging_out}/${file}.gz
    DEPENDS ${packaging}/${file})
  list(APPEND compressed ${packaging_out}/${file}.gz)
endforeach()
add_custom_target(ormhold_packaging_files ALL DEPENDS ${compressed})
install(FILES ${packaging}/copyright ${packaging_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
list(TRANSFORM tool_manuals PREPEND ${packaging_out}/)
list(TRANSFORM tool_manuals APPEND .gz)
install(FILES ${tool_manuals} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(TARGET ormhold)
  install(TARGETS ormhold RUNTIME DESTINATION ${ORMHOLD_INSTALL_GAMESDIR})
  install(FILES ${packaging_out}/ormhold.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${packaging}/ormhold.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${packaging}/com.ormhold.client.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  foreach(size 16 32 48 64 128 256)
    install(FILES ${packaging}/icons/ormhold-${size}.png RENAME ormhold.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  install(FILES ${packaging}/icons/ormhold.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# Installing and packaging take what the build made; they do not first build
# every target (tests and benchmarks included), so the package test can run
# within a build and scripts/package.sh builds before it packages.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ormhold)
set(CPACK_PACKAGE_VERSION ${ORMHOLD_PACKAGE_VERSION})
set(CPACK_PACKAGE_VENDOR "The Ormhold client developers")
set(CPACK_PACKAGE_CONTACT "The Ormhold client developers <client@ormhold.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "graphical client of the Ormhold text role-playing game")
set(CPACK_PACKAGE_DESCRIPTION
  "Ormhold is a text role-playing game played online. Its client shows the\n"
  "game's coloured text with side panels, channel tabs and an automap, and\n"
  "plays sound effects and music from a soundpack it keeps current. The\n"
  "package also holds a small development game server and the tools that\n"
  "make key sets and soundpacks.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.ormhold.com/)
# The dependencies are those of the shared libraries the programs link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

if(ORMHOLD_BUILD_TESTS AND TARGET ormhold)
  add_subdirectory(${CMAKE_SOURCE_DIR}/tests/packaging ${CMAKE_BINARY_DIR}/tests/packaging)
endif()
