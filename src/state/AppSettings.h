#pragma once
// Preferences of the whole program, kept in the application settings file
// "Lyravo.lrv" between runs.
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "song/SongSettings.h"

namespace lyravo::state {

// Per-staff arrays are indexed from -1 like the device slots they mirror
// (-1 and 0 are the two devices of two-synthesizer routing, 1.. the staffs).
template <class T>
struct StaffArray {
  static constexpr int kFirst = -1;
  static constexpr int kLast = 102;
  T& operator[](int i) { return v[static_cast<std::size_t>(clamp(i) - kFirst)]; }
  const T& operator[](int i) const { return v[static_cast<std::size_t>(clamp(i) - kFirst)]; }
  std::array<T, kLast - kFirst + 1> v{};

 private:
  static int clamp(int i) { return i < kFirst ? kFirst : (i > kLast ? kLast : i); }
};

// A MIDI input that acts as the foot pedal: a foot switch, or the sustain
// pedal of the musician's keyboard.
struct MidiPedalChoice {
  static constexpr int kSustainController = 64;  // the sustain pedal
  static constexpr int kPressedFrom = 64;        // controller values from here on are "down"
  std::string port;  // name of the input port; empty: no MIDI pedal
  int controller = kSustainController;
  bool anyNote = false;  // any note-on presses, its note-off releases
};

struct AppSettings {
  bool twoSynthRouting = true;
  int deviceFA = 0;  // accompaniment device index
  int deviceFM = 0;  // melody device index
  std::string songFolder;

  // Folders. programFolder holds the language files (lang/) and the
  // pictures (pictures/). publicFolder is the musician's own configuration
  // folder, where "Lyravo.lrv" is written (created by the first write);
  // empty, the settings file is neither read there nor written. machineFolder
  // is an administrator's folder whose "Lyravo.lrv", when there is one, gives
  // the preferences of a musician who has none yet; it is never written.
  // Each ends with '/' unless empty.
  std::string programFolder;
  std::string publicFolder;
  std::string machineFolder;
  std::string currentDrive = "C";
  bool settingsLoaded = false;  // the settings file was read in this run
  // The settings file was missing at its last reading: the piano-type
  // question that the reader asked then must not reload the song.
  bool settingsFileMissing = false;
  // Device per staff as the previous run left it ("Multipiste" lines); the
  // loader copies it for per-staff routing.
  StaffArray<int> storedStaffDevice;
  // The latency between the two synthesizers read from the settings file,
  // written back at shutdown.
  long savedSynthLatencyMs = 0;

  // Routing of per-staff play (synthesizer set-up).
  StaffArray<int> staffDevice;
  StaffArray<std::string> staffRoutingText;
  long pedalStaff = 0;          // the piano staff row, 0 = none
  bool overflowNotesOn = false;  // "Notes_débordantes" ticked
  int organBassFeet = 16;   // overflow low part (channel 8): 16- or 32-foot stop
  int organTrebleFeet = 4;  // overflow high part (channel 9): 4- or 2-foot stop

  int pictureNumber = 0;  // picture of the picture panel
  int samplePreload = 0;  // 1 = preload the instrument samples at song opening
  long trillWindowMs = 350;
  long trillAccentValue = 0;   // long trill
  long trillAccentShort = 0;   // trill of two or three notes
  bool accentTrillsOn = false;  // "Accentuer trilles" menu item ticked
  // "Pédale douce" ticked: the soft pedal is held down through play. Not
  // kept in the settings file: the musician chooses it again each time.
  bool softPedalOn = false;
  bool electronicPiano = true;
  long pedalLatencyMs = 0;
  long handPedalExtraMs = 0;
  long separateNotesValue = 60;
  long separateNotesValue2 = 60;
  bool uprightPiano = false;
  bool uprightAuto = false;
  long uprightValue = 20;
  long lengthenNotesValue = 0;

  // The musician's favourite channel layout and programs: Ctrl+F (or
  // Shift+F) stores them, F restores them; the settings file fills it at
  // start.
  struct ProgramSnapshot {
    song::ChannelLayout channelLayout = song::ChannelLayout::None;
    int programAllOn1 = 0, programAllOn2 = 0;
    int programAccpt1 = 0, programAccpt2 = 0;
    int programMelody1 = 0, programMelody2 = 0;
  };
  ProgramSnapshot favouriteSnapshot;
  // Channel layout and play mode used last for a song of our own format,
  // given to the next such song when it opens (layout 0: none yet).
  song::ChannelLayout songFileLayout = song::ChannelLayout::None;
  std::string songFilePlayMode;

  // Song suite: the songs of a folder played one after another.
  bool suiteMode = false;
  bool suiteStarting = false;  // the suite's first song is being opened
  int suiteIndex = 0;          // position of the song in the suite list
  bool suiteKeepOnOpen = false;  // one-shot: the Open run by the suite command keeps the suite
  // The songs of the suite, in the order of the list it was started from,
  // taken when its first song opens: the lists may show another folder
  // (a MIDI list) while the suite plays on.
  std::vector<std::string> suiteSongs;

  MidiPedalChoice midiPedal;
  // The MIDI input the "Suivre" play mode listens to (the musician's
  // keyboard, wind controller...); empty: none chosen.
  std::string soloistPort;
  // The soloist may play a note an octave (or two) off and still be followed.
  bool soloistOctaveSlips = false;
  // The microphone the "Suivre" play mode listens to (a singer, an
  // acoustic instrument); empty: none chosen.
  std::string soloistMicrophone;

  // The musician has been told in this run that the machine has no sound
  // output for a recording.
  bool noSoundOutputTold = false;
};

}  // namespace lyravo::state
