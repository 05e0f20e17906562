#pragma once
// The screens of the song loader and of the tempo: the tempo choice panel
// (screen states 6 and 16, the cmdTempo button), cmdOK1 on the small
// dialogues and the musician's part of a MIDI file. The window creates
// them once and keeps them alive:
//
//   auto songScreens = song::installSongScreens(session);
#include <memory>

#include "app/Lyrics.h"
#include "app/Session.h"
#include "control/tempo/Tempo.h"
#include "control/tempo/TempoPanel.h"
#include "playback/Scheduler.h"
#include "control/song/CloseDialog.h"
#include "control/song/MusicianPartDialog.h"

namespace lyravo::song {

struct SongScreens {
  explicit SongScreens(app::Session& session) : tempo(session), closer(session), musicianPart(session) {
    // The scheduler shows the running time at every measure it reaches.
    session.scheduler().hooks.afficherChronometre = [&session] {
      control::tempo::AfficherChronometre(session);
    };
    // The words of the song follow the syllables sung and every move.
    session.scheduler().hooks.lyricsShown = [&session] { app::showLyrics(session); };
  }
  control::tempo::TempoPanel tempo;
  DialogCloser closer;  // after the tempo panel, so that it leaves 6 and 16 to it
  MusicianPartDialog musicianPart;
};

inline std::unique_ptr<SongScreens> installSongScreens(app::Session& session) {
  return std::make_unique<SongScreens>(session);
}

}  // namespace lyravo::song
