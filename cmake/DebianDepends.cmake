# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) once it has installed into its staging folder: the
# package's Depends, those of the shared libraries the staged ELF files link, from dpkg-shlibdeps.
# CPack's own way (CPACK_DEBIAN_PACKAGE_SHLIBDEPS) would add postinst and postrm scripts that run
# ldconfig, only because the window module lies under usr/lib; a private module needs none.
set(staging ${CPACK_TEMPORARY_DIRECTORY})
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${staging} ${staging}/*)
set(elf_files)
foreach(file IN LISTS files)
  if(NOT IS_SYMLINK ${staging}/${file})
    file(READ ${staging}/${file} magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
      list(APPEND elf_files ${file})
    endif()
  endif()
endforeach()
if(NOT elf_files)
  message(FATAL_ERROR "no ELF file in ${staging}")
endif()

# dpkg-shlibdeps wants to be run from a source package's top folder.
# liblarvanto lies in the program's private folder (-l), and is this package's own (shlibs.local,
# and -x so that the package does not depend on itself).
file(MAKE_DIRECTORY ${staging}/debian)
file(TOUCH ${staging}/debian/control)
file(WRITE ${staging}/debian/shlibs.local "liblarvanto 1 larvanto\n")
file(GLOB private_folder LIST_DIRECTORIES true ${staging}/*/lib/larvanto ${staging}/lib/larvanto)
execute_process(
  COMMAND dpkg-shlibdeps -O -x${CPACK_PACKAGE_NAME} -l${private_folder} ${elf_files}
  WORKING_DIRECTORY ${staging}
  OUTPUT_VARIABLE substvars
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
file(REMOVE_RECURSE ${staging}/debian)
if(NOT status EQUAL 0 OR NOT substvars MATCHES "shlibs:Depends=([^\n]*)")
  message(FATAL_ERROR "dpkg-shlibdeps failed (status ${status}): ${errors}")
endif()
list(PREPEND CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
list(JOIN CPACK_DEBIAN_PACKAGE_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
