#pragma once
// The violin set-up (screen state 216, menu "Vrai_violon"): a wave
// recording of the solo part, in the song's folder, is attached to the
// loaded song; the musician finds by ear where the solo begins in it (play
// from a typed position, a letter stops and shows the position reached),
// and OK switches the song to the "Audio" play mode, in which the recording
// starts with the song's first melody note.
//
//   control::audio::ViolinSetup violin(session);  // lives as long as the window
#include "app/Screens.h"
#include "song/library/Drives.h"

namespace lyravo::app {
class Session;
}

namespace lyravo::control::audio {

// The longest name of a recording (before its first ".") that an
// interpretation keeps.
inline constexpr std::size_t kLongestRecordingName = 15;

class ViolinSetup : public app::ScreenHandler {
 public:
  explicit ViolinSetup(app::Session& session,
                       song::library::DriveEnvironment drives = song::library::DriveEnvironment::fromSystem());
  ~ViolinSetup() override;
  ViolinSetup(const ViolinSetup&) = delete;
  ViolinSetup& operator=(const ViolinSetup&) = delete;

  // The menu command.
  void mnuViolon();
  // The buttons of state 216.
  void cmdOK() override;          // "Play violin": the recording alone from audioStartMs
  void cmdTriTitre() override;    // "&OK": the song plays in the "Audio" mode
  void cmdTriAuteur() override;   // "Arrêter la musique": stops
  void cancel();                  // cmdHelpDefault, "&Annuler"
  void stopKeyPressed();          // a key on the stop button: stops and shows the position
  void startPositionTyped();      // the position box loses the focus

 private:
  bool chooseRecording();
  void openKeptRecording();
  void layOutPanel();
  void restoreMainWindow();
  void enableAfterStop();

  app::Session& s_;
  song::library::DriveEnvironment drives_;
  bool scoreHiddenForAudio_ = false;
  bool scoreButtonWasEnabled_ = false;  // "show the score", when the score was hidden already
};

}  // namespace lyravo::control::audio
