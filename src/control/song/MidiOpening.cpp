/*
 * Adapts the MIDI and MusicXML importers to the loader's single OuvrirFichierMidi slot.
 * openMidiForLoader imports into session.song, gives the settings the import's songTempo on
 * success, and on any other outcome builds the musician's message from a message number and the
 * file's name. openMusicXmlForLoader does the same for scores and adds the import's reason.
 * installMusicXmlImport wraps whatever slot was installed before it, so installMidiImport has to
 * run first for MIDI files to keep opening.
 */
#include "control/song/MidiOpening.h"

#include <filesystem>

#include "app/Session.h"
#include "song/MidiImport.h"
#include "song/MusicXml.h"

namespace lyravo::song {

namespace {

// Maps each import status to the message the musician sees; 0 means a clean import and no message.
// The return after the switch covers a status value outside the named cases.
int messageOf(MidiImportStatus status) {
  switch (status) {
    case MidiImportStatus::Imported: return 0;
    case MidiImportStatus::Damaged: return kMsgMidiDamaged;
    case MidiImportStatus::NotMidi: return kMsgNotMidi;
    case MidiImportStatus::Unreadable: return kMsgMidiUnreadable;
    case MidiImportStatus::UnsupportedFormat: return kMsgMidiFormatRefused;
  }
  return kMsgMidiUnreadable;
}

}  // namespace

MidiOpening openMidiForLoader(app::Session& session, const std::string& path) {
  const MidiImportResult r = OuvrirFichierMidi(session.song, path);
  MidiOpening opened(r.imported());
  opened.reason = r.reason;
  // The import's tempo replaces the setting only when something was imported; a failed import
  // leaves the previous songTempo.
  if (r.imported()) session.settings.songTempo = r.songTempo;
  if (const int m = messageOf(r.status); m != 0) {
    // The message, then the file it is about.
    opened.message = session.messages(m) + "\r\n\r\n" + std::filesystem::path(path).filename().string();
  }
  return opened;
}

void installMidiImport(LoadHooks& hooks) { hooks.OuvrirFichierMidi = openMidiForLoader; }

MidiOpening openMusicXmlForLoader(app::Session& session, const std::string& path, const xml::Parser& parser, int verse) {
  const ScoreImportResult r = openMusicXml(session.song, path, parser, verse);
  MidiOpening opened(r.imported());
  opened.reason = r.reason;
  if (r.imported()) {
    session.settings.songTempo = r.songTempo;
    return opened;
  }
  // Every failure other than a timewise score is reported as unreadable.
  const int m = r.status == ScoreImportStatus::Timewise ? kMsgScoreTimewise : kMsgScoreUnreadable;
  // The message, the file it is about, and what was wrong with it.
  opened.message = session.messages(m) + "\r\n\r\n" + std::filesystem::path(path).filename().string();
  if (!r.reason.empty()) opened.message += "\r\n(" + r.reason + ")";
  return opened;
}

void installMusicXmlImport(LoadHooks& hooks, xml::Parser parser, int verse) {
  // The slot in place before is captured so that files that are not MusicXML fall through to it;
  // with no earlier slot they come back as a failed MidiOpening.
  auto others = hooks.OuvrirFichierMidi;
  hooks.OuvrirFichierMidi = [others = std::move(others), parser = std::move(parser), verse](app::Session& s, const std::string& path) {
    // A reload (a verse chosen, an interpretation) keeps the verse sung.
    if (isMusicXmlFileName(path)) return openMusicXmlForLoader(s, path, parser, s.song.reloading ? s.song.verse : verse);
    return others ? others(s, path) : MidiOpening(false);
  };
}

}  // namespace lyravo::song
