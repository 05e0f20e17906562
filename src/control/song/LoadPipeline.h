#pragma once
// Opening a song: the song file (or an imported MIDI file) is read, expanded
// in play order, repaired, indexed and timed, then the post-load chain of
// adaptations runs. Everything the musician sees goes through the session's
// View; the steps that other parts own are reached through session.loadHooks.
//
//   auto r = song::loadSongFile(session, "/songs/Frere Jacques.q@n");
//   if (!r.ok()) ...  // message 74 titled 69 was already shown
#include <string>

#include "song/SongReader.h"

namespace lyravo::app {
class Session;
}

namespace lyravo::song {

enum class LoadStatus {
  Ok,
  NoSelection,  // nothing selected in the song lists (message 73)
  Failed,       // missing, unreadable or damaged file (message 74)
  NotASong,     // neither ".q@n" nor ".mid": nothing happens
};

struct LoadResult {
  LoadStatus status = LoadStatus::Ok;
  SongReadError readError = SongReadError::None;
  std::string message;  // the text shown to the musician, empty when none
  std::string reason;   // a short developer's description of a failure
  bool ok() const { return status == LoadStatus::Ok; }
};

// How far a load goes; the whole sequence unless a tool asks for less.
enum class LoadStage {
  Raw,       // file read into the raw table
  Expanded,  // expanded, indexed and timed (DureeReelle), nothing else
  Loaded,    // the whole opening sequence
};

// Opens the song at `path` as the musician's choice in the song lists would.
LoadResult loadSongFile(app::Session& session, const std::string& path,
                        LoadStage stage = LoadStage::Loaded);

// The song a file given to the program stands for: an interpretation
// "NameX.qun" stands for its song "Name.q@n" beside it; any other file for
// itself.
std::string songOfGivenFile(const std::string& path);

// cmdOK1 in screen state 4: opens the song chosen in the lists (through
// loadHooks.selectedSongPath), or says that nothing is selected.
// OuvrirSongChoisi: French "open the chosen song".
LoadResult OuvrirSongChoisi(app::Session& session);

// Reloads the current song after a setting changed, keeping the tempo,
// transposition, key, local tempos and routing.
// RechargerSong: French "reload the song".
LoadResult RechargerSong(app::Session& session);

// The post-load chain: note separation and lengthening, latency
// compensation, pedal preparation, keyboards, panels, organ mode.
// SuiteCmdOK1OuvrirSongQen: French "what follows cmdOK1 when opening a song in our own format".
void SuiteCmdOK1OuvrirSongQen(app::Session& session);

// Imported MIDI delays to milliseconds at tempo 120: the exact milliseconds
// the import left in eventDelayMs, or else the units of eventDelay (ticks at
// 2 x songTempo a quarter) converted by position, so that no rounding adds
// up. Time signatures keep their denominator and take no time. Then
// songTempo becomes 120.
void convertMidiDelays(app::Session& session);
// The per-staff routing of an imported MIDI file: every part's staff on
// the part's channel and first program, on the accompaniment device, in
// the routing and in the routing records the synthesizer set-up shows.
void routeMidiParts(app::Session& session);

}  // namespace lyravo::song
