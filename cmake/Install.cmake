# Installs the program the way a Linux desktop expects it, and packs the same tree as a Debian
# package (cpack -G DEB). The program opens the directory file beside its own executable, so both
# share one private folder and PATH gets a symlink:
#   <prefix>/lib/larvanto/larvanto, larvanto-window.so (the window), Comuni.mdb, liblarvanto.so.1
#     (the C library) and larvanto_sqlite.so (the SQLite extension)
#   <prefix>/include/larvanto.h, share/pkgconfig/larvanto.pc
#   <prefix>/lib/python3/dist-packages/larvanto (the Python package) and its dist-info
#   <prefix>/bin/larvanto -> ../lib/larvanto/larvanto
#   <prefix>/share/applications, share/icons/hicolor/<n>x<n>/apps, share/metainfo
#   <prefix>/share/man/man1/larvanto.1.gz, share/doc/larvanto/copyright and changelog.gz

include(cmake/Release.cmake)

set(LARVANTO_DOC_DIR share/doc/larvanto)
set(LARVANTO_ICON_SIZES 16 32 48 64 128 256)
set(LARVANTO_MAINTAINER "Larvanto developers <larvanto@users.noreply.github.com>")
set(LARVANTO_HOMEPAGE https://github.com/larvanto/larvanto)

set(metainfo ${PROJECT_BINARY_DIR}/packaging/io.github.larvanto.Larvanto.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/packaging/io.github.larvanto.Larvanto.metainfo.xml.in
               ${metainfo} @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/docs/larvanto.1.in ${PROJECT_BINARY_DIR}/docs/larvanto.1
               @ONLY)

# Debian wants both compressed, and without a name or time stamp inside (gzip -n), so that the
# same sources give the same bytes.
set(compressed)
foreach(pair "packaging/changelog;${PROJECT_SOURCE_DIR}/packaging/changelog"
             "docs/larvanto.1;${PROJECT_BINARY_DIR}/docs/larvanto.1"
             "docs/larvanto.3;${PROJECT_SOURCE_DIR}/docs/larvanto.3")
  list(GET pair 0 name)
  list(GET pair 1 input)
  set(output ${PROJECT_BINARY_DIR}/${name}.gz)
  add_custom_command(
    OUTPUT ${output}
    COMMAND sh -c "gzip -n -9 -c \"$1\" > \"$2\"" sh ${input} ${output}
    DEPENDS ${input}
    COMMENT "Compressing ${name}"
    VERBATIM)
  list(APPEND compressed ${output})
endforeach()
add_custom_target(larvanto_documents ALL DEPENDS ${compressed})

install(TARGETS larvanto RUNTIME DESTINATION ${LARVANTO_PROGRAM_DIR})
install(TARGETS larvanto-window LIBRARY DESTINATION ${LARVANTO_PROGRAM_DIR})
install(FILES ${PROJECT_BINARY_DIR}/Comuni.mdb DESTINATION ${LARVANTO_PROGRAM_DIR})

# A stripping install (cmake --install --strip, and cpack) runs plain strip, which keeps the
# toolchain's .comment and .note sections; Debian's packages drop them, as dh_strip does.
install(CODE "set(larvanto_strip \"${CMAKE_STRIP}\")")
install(CODE "set(larvanto_stripped larvanto larvanto-window.so liblarvanto.so.1.0.0 larvanto_sqlite.so)")
install(CODE "set(larvanto_program_dir ${LARVANTO_PROGRAM_DIR})")
if(TARGET _larvanto)
  install(CODE "set(larvanto_python_module ${LARVANTO_PYTHON_DIR}/larvanto/$<TARGET_FILE_NAME:_larvanto>)")
endif()
install(CODE [[
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(file ${larvanto_stripped})
      execute_process(
        COMMAND ${larvanto_strip} --remove-section=.comment --remove-section=.note
                "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${larvanto_program_dir}/${file}"
        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    if(larvanto_python_module)
      execute_process(
        COMMAND ${larvanto_strip} --remove-section=.comment --remove-section=.note
                "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${larvanto_python_module}"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()
  endif()
]])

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
install(FILES ${metainfo} DESTINATION share/metainfo)
foreach(size ${LARVANTO_ICON_SIZES})
  install(FILES ${PROJECT_SOURCE_DIR}/ui/widgets/pictures/larvanto-${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps
          RENAME larvanto.png)
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/docs/larvanto.1.gz DESTINATION share/man/man1)
install(FILES ${PROJECT_BINARY_DIR}/docs/larvanto.3.gz DESTINATION share/man/man3)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PROJECT_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${LARVANTO_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME larvanto)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${LARVANTO_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${LARVANTO_HOMEPAGE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "makes up a fictitious Italian person with a valid tax code")
# Kept in short lines: the Debian control file shows them as they are.
set(CPACK_PACKAGE_DESCRIPTION [[Larvanto makes up a believable Italian identity on request: surname,
given name, birth date, sex, birthplace municipality with its province,
mobile number, residence address, and a tax code (codice fiscale) derived
from them that passes validation. Use it to fill test forms and fixtures,
in its window or in bulk from the command line.]])
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The window asks for DejaVu by family name and loads Qt's own translations, which no library
# dependency brings. The libraries' dependencies are added by DebianDepends.cmake.
# The Python package is for the python3 it was built with.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, qt6-translations-l10n, python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}~), python3 (<< ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}.99)")
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/DebianDepends.cmake)
include(CPack)
