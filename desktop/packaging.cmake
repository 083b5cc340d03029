# The Debian package (scripts/package.sh): quillory_<version>_<arch>.deb, holding what
# `cmake --install` puts below /usr, its dependencies computed from the programs' libraries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillory)
set(CPACK_PACKAGE_VENDOR Morvanta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "put photos into decorative picture frames")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Morvanta <support@morvanta.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.morvanta.com/quillory/")
# The summary above is the synopsis line; this is the long description below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quillory puts a photo into a decorative picture frame: eight print formats, a
library of frame packs, a matte colour and captions. The result is saved as a
JPEG picture, set as the desktop wallpaper, printed at its real size, or kept
as a project that reopens later.

The package holds the program, its default art and frame library, and the
tools quillory-pack (installs and checks frame packs) and quillory-render
(renders a project from the command line).")
include(CPack)
