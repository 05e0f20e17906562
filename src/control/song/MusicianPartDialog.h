#pragma once
// The musician's part, asked as a MIDI file opens: the work area lists the
// file's parts (name, instrument, range, number of notes) and "none"; the
// part the import proposes is selected. OK makes the chosen part the
// musician's (its notes become the melody), "none" keeps every part as
// accompaniment, Annuler or Escape keeps the proposed part.
//
//   MusicianPartDialog dialog(session);   // fills loadHooks.askMusicianPart
#include "app/Screens.h"

namespace lyravo::app {
class Session;
}

namespace lyravo::song {

class MusicianPartDialog : public app::ScreenHandler {
 public:
  explicit MusicianPartDialog(app::Session& session);
  ~MusicianPartDialog() override;
  MusicianPartDialog(const MusicianPartDialog&) = delete;
  MusicianPartDialog& operator=(const MusicianPartDialog&) = delete;

  void open();
  void cmdOK() override;   // the line selected becomes the musician's part
  void cmdOK1() override;  // Annuler: the proposed part stays

 private:
  void close();
  app::Session& s_;
};

}  // namespace lyravo::song
