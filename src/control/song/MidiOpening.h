#pragma once
// The MIDI import as the loader reaches it: the program and the
// command-line tool put it in LoadHooks::OuvrirFichierMidi, so that the MIDI
// file list, the song lists and song suites all open MIDI files the same way.
//
//   song::installMidiImport(session.loadHooks);
#include <string>

#include "app/LoadHooks.h"

namespace lyravo::song {

// Message numbers of what the import tells the musician.
constexpr int kMsgMidiFormatRefused = 641;  // format 2 or unknown
constexpr int kMsgNotMidi = 642;
constexpr int kMsgMidiUnreadable = 643;
constexpr int kMsgMidiDamaged = 644;  // read up to the damage

// Imports the file into session.song and gives the session its songTempo.
MidiOpening openMidiForLoader(app::Session& session, const std::string& path);

void installMidiImport(LoadHooks& hooks);

}  // namespace lyravo::song
