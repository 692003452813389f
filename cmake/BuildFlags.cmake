# Build flags for every target. Included before the first target is made, since the settings
# below initialise the targets' properties.

# The hardening Debian builds its own packages with (dpkg-buildflags, hardening=+all): fortified
# libc calls, a strong stack protector, format strings checked, position-independent executables,
# and relocations resolved at start so the whole GOT is read-only. The window module gets them too.
if(LARVANTO_HARDENING)
  include(CheckPIESupported)
  check_pie_supported()
  # _FORTIFY_SOURCE works only when optimising; without, glibc warns, and warnings are errors.
  add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
  add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()

# Installed files need no RUNPATH: the libraries are in the system's folders and the program
# loads its window module by full path; the Python module and the SQLite extension alone set
# theirs (INSTALL_RPATH), to liblarvanto in the program's private folder. Qt's project set-up
# gives every target one; none is kept.
set(CMAKE_INSTALL_RPATH "")
