# Installs the program the way a Linux desktop expects it, and packs the same tree as a Debian
# package (cpack -G DEB). The program opens the directory file beside its own executable, so both
# share one private folder and PATH gets a symlink:
#   <prefix>/lib/larvanto/larvanto, larvanto-window.so (the window), Comuni.mdb
#   <prefix>/bin/larvanto -> ../lib/larvanto/larvanto
#   <prefix>/share/applications, share/icons/hicolor/<n>x<n>/apps, share/metainfo

set(LARVANTO_PROGRAM_DIR lib/larvanto)
set(LARVANTO_ICON_SIZES 16 32 48 64 128 256)

install(TARGETS larvanto RUNTIME DESTINATION ${LARVANTO_PROGRAM_DIR})
install(TARGETS larvanto-window LIBRARY DESTINATION ${LARVANTO_PROGRAM_DIR})
install(FILES ${PROJECT_BINARY_DIR}/Comuni.mdb DESTINATION ${LARVANTO_PROGRAM_DIR})

# Made at install time, so that it lands under whatever prefix and DESTDIR the install is given.
install(CODE "set(larvanto_launcher_target ../${LARVANTO_PROGRAM_DIR}/larvanto)")
install(CODE [[
  set(launcher "${CMAKE_INSTALL_PREFIX}/bin/larvanto")
  message(STATUS "Installing: $ENV{DESTDIR}${launcher}")
  file(MAKE_DIRECTORY "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/bin")
  file(CREATE_LINK "${larvanto_launcher_target}" "$ENV{DESTDIR}${launcher}" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${launcher}")
]])

install(FILES ${PROJECT_SOURCE_DIR}/packaging/larvanto.desktop DESTINATION share/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/io.github.larvanto.Larvanto.metainfo.xml
        DESTINATION share/metainfo)
foreach(size ${LARVANTO_ICON_SIZES})
  install(FILES ${PROJECT_SOURCE_DIR}/ui/widgets/pictures/larvanto-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps
          RENAME larvanto.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME larvanto)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Larvanto developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "makes up a fictitious Italian person with a valid tax code")
# Kept in short lines: the Debian control file shows them as they are.
set(CPACK_PACKAGE_DESCRIPTION [[Larvanto makes up a believable Italian identity on request: surname,
given name, birth date, sex, birthplace municipality with its province,
mobile number, residence address, and a tax code (codice fiscale) derived
from them that passes validation. Use it to fill test forms and fixtures.]])
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Dependencies on the shared libraries come from dpkg-shlibdeps; the window asks for DejaVu by
# family name, which no library dependency brings.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, qt6-translations-l10n")
include(CPack)
