# `make install` (PREFIX, DESTDIR): the program and lyravo-tool in bin/, what
# the program ships with in share/lyravo/ (where shippedDataFolder() finds
# it, next to bin/), and the desktop's menu entry, icon and file types.
include(GNUInstallDirs)

install(TARGETS lyravo lyravo-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(LYRAVO_SHARE ${CMAKE_INSTALL_DATADIR}/lyravo)
# The language files the program reads; their translation sources stay here.
install(DIRECTORY data/lang/ DESTINATION ${LYRAVO_SHARE}/lang PATTERN "source" EXCLUDE)
install(DIRECTORY data/pictures/ DESTINATION ${LYRAVO_SHARE}/pictures
  FILES_MATCHING PATTERN "*.jpg" PATTERN "*.bmp")
install(DIRECTORY data/songs/ DESTINATION ${LYRAVO_SHARE}/songs)

install(FILES data/desktop/lyravo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/desktop/lyravo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES data/desktop/lyravo-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME lyravo.xml)

# On a real installation (no DESTDIR) the desktop learns about the new file
# types and menu entry at once; a package or a staged install leaves that to
# the system's own triggers.
install(CODE [[
  if("$ENV{DESTDIR}" STREQUAL "")
    find_program(LYRAVO_UPDATE_MIME update-mime-database)
    find_program(LYRAVO_UPDATE_DESKTOP update-desktop-database)
    if(LYRAVO_UPDATE_MIME)
      execute_process(COMMAND ${LYRAVO_UPDATE_MIME} "${CMAKE_INSTALL_PREFIX}/share/mime")
    endif()
    if(LYRAVO_UPDATE_DESKTOP)
      execute_process(COMMAND ${LYRAVO_UPDATE_DESKTOP} "${CMAKE_INSTALL_PREFIX}/share/applications")
    endif()
  endif()
]])

# What a software centre shows about the program.
install(FILES data/metainfo/io.github.lyravo.Lyravo.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual pages and the documentation folder (copyright, changelog),
# compressed as Debian keeps them: gzip -9 without a name or a time inside, so
# that two builds of the same sources give the same files.
set(LYRAVO_PACKAGE_MAINTAINER "Lyravo maintainers <maintainers@users.noreply.c-seed-9728452a.example>"
  CACHE STRING "Who answers for the Debian package (its Maintainer field and changelog)")
string(TIMESTAMP LYRAVO_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
find_program(LYRAVO_GZIP gzip REQUIRED)
set(lyravo_doc_build ${CMAKE_BINARY_DIR}/doc)
configure_file(data/man/lyravo.1.in ${lyravo_doc_build}/lyravo.1 @ONLY)
configure_file(data/man/lyravo-tool.1.in ${lyravo_doc_build}/lyravo-tool.1 @ONLY)
configure_file(data/debian/changelog.in ${lyravo_doc_build}/changelog @ONLY)
set(lyravo_compressed)
foreach(f lyravo.1 lyravo-tool.1 changelog)
  add_custom_command(OUTPUT ${lyravo_doc_build}/${f}.gz
    COMMAND ${LYRAVO_GZIP} -9nkf ${lyravo_doc_build}/${f}
    DEPENDS ${lyravo_doc_build}/${f} VERBATIM)
  list(APPEND lyravo_compressed ${lyravo_doc_build}/${f}.gz)
endforeach()
add_custom_target(lyravo_docs ALL DEPENDS ${lyravo_compressed})
install(FILES ${lyravo_doc_build}/lyravo.1.gz ${lyravo_doc_build}/lyravo-tool.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES data/debian/copyright ${lyravo_doc_build}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lyravo)
