# Debian package of the program with its desktop integration and help: `cpack -G DEB` in the build folder.
set(CPACK_PACKAGE_NAME brimlox)
set(CPACK_PACKAGE_VENDOR "Brimlox authors")
set(CPACK_PACKAGE_CONTACT "Brimlox authors <autor@brimlox.example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "simple text editor for RTF and plain-text documents")
set(CPACK_PACKAGE_DESCRIPTION "Brimlox is a small single-window text editor with a Slovak user interface.
It edits rich text (RTF) with fonts, colours, alignment and bullets, or plain
text, and shows a print preview with zoom, orientation and page numbers.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://brimlox.example.org/")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
if(NOT CPACK_GENERATOR)
  set(CPACK_GENERATOR DEB)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Brimlox authors <autor@brimlox.example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps finds the Qt libraries the program links; the plugins Qt loads at run time
# (the window system and the SVG icons) are not linked, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The spell-checking libraries (libnuspell5; libhunspell-1.7-0 for Hungarian) are linked, so
# dpkg-shlibdeps adds them; they are named as well so the dependency holds when the package is
# built without dpkg-shlibdeps. The
# dictionaries are read at run time: without them the program runs, with checking disabled.
# The editor's lists use Qt's private list of a group's paragraphs (see textdocument.h), whose
# layout holds only for the Qt release built against: the package asks for exactly that one.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, libnuspell5, libhunspell-1.7-0, qt6-base-abi (= ${Qt6_VERSION})")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-translations-l10n, fonts-liberation2, fonts-wqy-microhei, hunspell-sk, hunspell-cs, hunspell-hu, hunspell-en-us")

include(CPack)
