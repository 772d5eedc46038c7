# What `cmake --install` puts in place and the Debian package made from it.
#
# The manual page is installed gzipped, as Debian policy wants it (man reads
# it either way). The package's Depends are computed from the binary by
# dpkg-shlibdeps rather than written by hand, so they follow the libraries
# the build really links; libcups is only a Suggests because the program
# loads it with dlopen when F3 is first pressed and runs without it.

find_program(VEMO_GZIP gzip REQUIRED)
set(vemo_man_dir ${CMAKE_CURRENT_BINARY_DIR}/man)
# -n keeps the name and time out of the gzip header: the same page always
# gives the same bytes.
add_custom_command(
  OUTPUT ${vemo_man_dir}/vemo.1.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${vemo_man_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/vemo.1 ${vemo_man_dir}/vemo.1
  COMMAND ${VEMO_GZIP} -9nf ${vemo_man_dir}/vemo.1
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/vemo.1
  VERBATIM)

configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${vemo_man_dir}/changelog @ONLY)
add_custom_command(
  OUTPUT ${vemo_man_dir}/changelog.gz
  COMMAND ${VEMO_GZIP} -9nkf ${vemo_man_dir}/changelog
  DEPENDS ${vemo_man_dir}/changelog
  VERBATIM)
add_custom_target(vemo_docs ALL DEPENDS ${vemo_man_dir}/vemo.1.gz ${vemo_man_dir}/changelog.gz)

install(FILES ${vemo_man_dir}/vemo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${vemo_man_dir}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vemo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vemo developers <dev@vemo.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen task list manager for the terminal")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Vemo keeps thirteen one-line tasks in a framed, numbered list under a menu\n"
  "window, in the colours and glyphs of the PC text screen. The entries can be\n"
  "edited in place, printed with the date and time, and cleared when done;\n"
  "Escape saves them to VEMO.DAT in the current directory.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libcups2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Only the binary package; nobody builds from a CPack source tarball.
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
