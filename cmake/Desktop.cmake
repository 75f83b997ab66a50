# What a desktop needs of an installed Vexmara: the menu entry, the icon in the hicolor theme (the
# SVG, and PNGs rendered from it at build time for the sizes panels and menus look up), the
# AppStream data software centres read, the projects' MIME type, the manual pages, and the
# package's copyright and changelog.
set(desktop_sources ${PROJECT_SOURCE_DIR}/app/Desktop)
set(desktop_build ${PROJECT_BINARY_DIR}/desktop)
set(desktop_docs ${CMAKE_INSTALL_DATADIR}/doc/vexmara)
set(VEXMARA_RELEASE_DATE "" CACHE STRING "Date of this version, YYYY-MM-DD; empty: the day of the build")
set(VEXMARA_PACKAGE_MAINTAINER "Vexmara <${VEXMARA_SUPPORT_MAILBOX}>" CACHE STRING
    "Maintainer of the Debian package: name <address>")
if(VEXMARA_RELEASE_DATE)
  set(release_date ${VEXMARA_RELEASE_DATE})
else()
  # SOURCE_DATE_EPOCH, where set, makes this the same on every rebuild.
  string(TIMESTAMP release_date "%Y-%m-%d" UTC)
endif()
string(TIMESTAMP changelog_date "%a, %d %b %Y 00:00:00 +0000" UTC)
string(SUBSTRING ${release_date} 0 4 release_year)

configure_file(${desktop_sources}/com.vexmara.app.metainfo.xml.in ${desktop_build}/com.vexmara.app.metainfo.xml @ONLY)
configure_file(${desktop_sources}/copyright.in ${desktop_build}/copyright @ONLY)
configure_file(${desktop_sources}/changelog.in ${desktop_build}/changelog @ONLY)

install(FILES ${desktop_sources}/com.vexmara.app.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${desktop_build}/com.vexmara.app.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${desktop_sources}/com.vexmara.app.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${desktop_build}/copyright DESTINATION ${desktop_docs})
# What a user reads: the README, with the picture it shows, and the guides to Wayland and to the
# agent bridge it points to. The developers' documents stay with the source.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${desktop_docs})
install(FILES ${PROJECT_SOURCE_DIR}/docs/editor.png ${PROJECT_SOURCE_DIR}/docs/MCP.md ${PROJECT_SOURCE_DIR}/docs/WAYLAND.md
        DESTINATION ${desktop_docs}/docs)
# Projects (.recproj) are a type of their own, which the desktop entry opens.
install(FILES ${desktop_sources}/com.vexmara.app.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME com.vexmara.app.xml)
install(FILES ${desktop_sources}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME vexmara)

find_program(VEXMARA_RSVG_CONVERT rsvg-convert)
find_program(VEXMARA_GZIP gzip)
set(desktop_outputs "")
if(VEXMARA_RSVG_CONVERT)
  foreach(side 16 22 24 32 48 64 128 256 512)
    set(png ${desktop_build}/icons/${side}/com.vexmara.app.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${desktop_build}/icons/${side}
      COMMAND ${VEXMARA_RSVG_CONVERT} --width=${side} --height=${side} --output=${png} ${desktop_sources}/com.vexmara.app.svg
      DEPENDS ${desktop_sources}/com.vexmara.app.svg VERBATIM)
    list(APPEND desktop_outputs ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${side}x${side}/apps)
  endforeach()
else()
  message(WARNING "rsvg-convert (librsvg2-bin) is missing: the icon is installed as SVG only")
endif()
if(VEXMARA_GZIP)
  # -n: no name or time in the header, so that the same changelog compresses to the same bytes.
  add_custom_command(OUTPUT ${desktop_build}/changelog.gz
    COMMAND ${VEXMARA_GZIP} -9nkf ${desktop_build}/changelog
    DEPENDS ${desktop_build}/changelog VERBATIM)
  list(APPEND desktop_outputs ${desktop_build}/changelog.gz)
  install(FILES ${desktop_build}/changelog.gz DESTINATION ${desktop_docs})
endif()
# The programs' manual pages, written as pages (app/Desktop/*.1.in), dated as the release.
if(VEXMARA_GZIP)
  foreach(program vexmara vexmara-mcp)
    set(page ${desktop_build}/man/${program}.1)
    configure_file(${desktop_sources}/${program}.1.in ${page} @ONLY)
    add_custom_command(OUTPUT ${page}.gz
      COMMAND ${VEXMARA_GZIP} -9nkf ${page}
      DEPENDS ${page} VERBATIM)
    list(APPEND desktop_outputs ${page}.gz)
    install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
else()
  message(WARNING "gzip is missing: the programs are installed without manual pages")
endif()
add_custom_target(vexmara-desktop-files ALL DEPENDS ${desktop_outputs})
