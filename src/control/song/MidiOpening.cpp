#include "control/song/MidiOpening.h"

#include <filesystem>

#include "app/Session.h"
#include "song/MidiImport.h"

namespace lyravo::song {

namespace {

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
  if (r.imported()) session.settings.songTempo = r.songTempo;
  if (const int m = messageOf(r.status); m != 0) {
    // The message, then the file it is about.
    opened.message = session.messages(m) + "\r\n\r\n" + std::filesystem::path(path).filename().string();
  }
  return opened;
}

void installMidiImport(LoadHooks& hooks) { hooks.OuvrirFichierMidi = openMidiForLoader; }

}  // namespace lyravo::song
