# `make deb`: the Debian package lyravo_<version>_<arch>.deb, made by CPack
# from what `make install` installs, under /usr. The libraries it needs come
# from the binaries (dpkg-shlibdeps, package dpkg-dev); the rest are what the
# program opens at run time without linking to it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lyravo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Lyravo developers")
set(CPACK_PACKAGE_CONTACT "${LYRAVO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LYRAVO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/lyravo/lyravo)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "accompaniment player for musicians who sing or play the melody
Lyravo plays the accompaniment of a song on a MIDI synthesizer, a digital
piano, a MIDI-driven acoustic piano or an organ, while the musician sings or
plays the melody and leads: the song waits at held passages and goes on at a
press of the space bar or of a mouse pressed with the foot.
.
Tempo, transposition, velocities, instruments, pedalling and the latency
between two synthesizers are set per song and kept as interpretations. Songs
can show their printed score while they play. Demo songs are included.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The built-in synthesizer's General MIDI soundfont (default-GM.sf2), and the
# GStreamer plugins the wave player of the Audio mode plays through, with a
# sink to play to.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "fluid-soundfont-gm | sf2-soundfont-gm, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-alsa | gstreamer1.0-pulseaudio")
# Qt's own dialogs (print, file) in the musician's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)

# What the package installs, for `make deb` to build without the tests.
add_custom_target(lyravo_packaged)
add_dependencies(lyravo_packaged lyravo lyravo-tool lyravo_docs)
