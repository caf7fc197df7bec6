# The Debian package: `cpack -G DEB` in the build folder (scripts/package
# builds it and runs lintian on it). Its library dependencies are worked out
# by dpkg-shlibdeps from the program and its two modules; what no shared
# library names is listed here.

# A Debian package carries its copyright and changelog, the changelog
# compressed the way dpkg wants it (no name, no time stamp).
set(SNAPDREDGE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/snapdredge)
configure_file(${PROJECT_SOURCE_DIR}/resources/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/debian/changelog.gz
  COMMAND gzip -9nkf ${PROJECT_BINARY_DIR}/debian/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog
  VERBATIM)
add_custom_target(snapdredge_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/debian/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/resources/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.gz
        DESTINATION ${SNAPDREDGE_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME snapdredge)
set(CPACK_PACKAGE_VENDOR "The Snapdredge developers")
set(CPACK_PACKAGE_CONTACT "The Snapdredge developers <developers@snapdredge.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fetch the pictures of a web site into a folder")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Snapdredge walks a web site from the page you give it and saves the pictures\n"
  "it finds that pass your filters: picture types, byte size, width and height,\n"
  "text in the address, keywords in the link text, within the site or anywhere.\n"
  "Every search is kept, so it can be reopened, continued after a stop, narrowed\n"
  "by ticking thumbnails and deleted with its pictures. The same searches can be\n"
  "run without a window from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://snapdredge.example/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads these as plugins, which no library dependency names: the X11 and
# Wayland windows, and the WebP and TIFF readers many sites' pictures need.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins, qt6-wayland, bash-completion")
include(CPack)
