#pragma once
// The MIDI import as the loader reaches it: the program and the
// command-line tool put it in LoadHooks::OuvrirFichierMidi, so that the MIDI
// file list, the song lists and song suites all open MIDI files the same way.
//
//   song::installMidiImport(session.loadHooks);
#include <string>

#include "app/LoadHooks.h"
#include "platform/xml/XmlTree.h"
#include "song/MusicXml.h"

namespace lyravo::song {

// Message numbers of what the import tells the musician.
constexpr int kMsgMidiFormatRefused = 641;  // format 2 or unknown
constexpr int kMsgNotMidi = 642;
constexpr int kMsgMidiUnreadable = 643;
constexpr int kMsgMidiDamaged = 644;  // read up to the damage

// Imports the file into session.song and gives the session its songTempo.
MidiOpening openMidiForLoader(app::Session& session, const std::string& path);

void installMidiImport(LoadHooks& hooks);

// Scores that cannot be played: not MusicXML or unreadable, and timewise.
constexpr int kMsgScoreUnreadable = 645;
constexpr int kMsgScoreTimewise = 646;

// Imports the MusicXML score at `path` into session.song with `parser`,
// the words of `verse` (kFirstVerse, or a verse number) on the musician's part.
MidiOpening openMusicXmlForLoader(app::Session& session, const std::string& path, const xml::Parser& parser, int verse = kFirstVerse);

// MusicXML scores open through the same slot as MIDI files: the slot
// installed before keeps the files that are no score.
//   song::installMidiImport(session.loadHooks);
//   song::installMusicXmlImport(session.loadHooks, xml::qt::parseXml);
void installMusicXmlImport(LoadHooks& hooks, xml::Parser parser, int verse = kFirstVerse);

}  // namespace lyravo::song
