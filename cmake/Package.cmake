# The Debian package of an installed Vexmara (scripts/package runs cpack over this). Depends: the
# shared libraries the two programs link, as dpkg-shlibdeps finds them, and what the application
# loads or runs that no linked library names: Qt's X11 platform plugin, the interface font, the
# models of text recognition, transcription and face analysis, the speech synthesiser, and
# xdg-open.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vexmara)
set(CPACK_PACKAGE_VERSION ${VEXMARA_VERSION})
set(CPACK_PACKAGE_VENDOR Vexmara)
set(CPACK_PACKAGE_CONTACT ${VEXMARA_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen recorder that turns software demos into finished videos")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Stripped as Debian strips its packages: the compiler's notes go first (cmake/PackageStrip.cmake),
# then cpack moves the debug information and symbols of each program and module into the debug
# symbols package vexmara-dbgsym (under /usr/lib/debug/.build-id, where gdb looks them up by the
# build id the stripped file keeps) and links the file to it.
set(CPACK_STRIP_FILES OFF)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageStrip.cmake)
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VEXMARA_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://${VEXMARA_SITE_HOST})
# The first line of the control file's Description is the summary, then this text.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Vexmara records software demonstrations (a display, a window or an area, with\n"
    "camera, microphone and system audio, plus the pointer's path, clicks and\n"
    "keystrokes) and turns them into polished videos: zooms that follow the action,\n"
    "captions, keystroke overlays, a privacy scan and voiceovers, exported as MP4,\n"
    "MOV, GIF or stills.\n"
    "\n"
    "The bridge vexmara-mcp lets AI agents drive it over the Model Context Protocol.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qt6-xdgdesktopportal-platformtheme, fonts-inter, tesseract-ocr-eng, pocketsphinx-en-us, opencv-data, libdlib-data, espeak-ng, xdg-utils")
# The portal is how a Wayland session hands over the screen; an X11 session records without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pavucontrol, xdg-desktop-portal")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# cpack installs what has been built; scripts/package builds only the packaged programs first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
