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
