#pragma once
// Settings that belong to the song being played and are kept in its
// interpretations: tempo, play mode, channel layout, octaves and the like.
#include <string>

#include "song/PlayMode.h"

namespace lyravo::song {

// Where melody and accompaniment go: the channel layout. Each value is the
// number of the message that names the layout, so that its caption follows
// the language and interpretation files keep the number they always wrote.
enum class ChannelLayout : int {
  None = 0,         // nothing chosen yet (a favourite never stored)
  AllOn1 = 22,      // everything on channel 1
  Accpt1 = 23,      // accompaniment on channel 1, melody on channel 2
  Accpt2 = 1143,    // melody on channel 1, accompaniment on channel 2
  AllOn2 = 1166,    // everything on channel 2
  PerStaff = 1215,  // "Portée": one channel per staff
};

// The message number of the layout's caption (also its code in files).
constexpr int captionOf(ChannelLayout layout) { return static_cast<int>(layout); }
// Melody and accompaniment share one channel.
constexpr bool oneChannel(ChannelLayout layout) {
  return layout == ChannelLayout::AllOn1 || layout == ChannelLayout::AllOn2;
}
// Melody and accompaniment each on their own channel.
constexpr bool twoChannels(ChannelLayout layout) {
  return layout == ChannelLayout::Accpt1 || layout == ChannelLayout::Accpt2;
}

struct SongSettings {
  long songTempo = 120;          // general tempo, quarter notes per minute
  PlayModeText playMode = "Duo";  // "Accpt", "Duo", "Mélodie", "Audio", "Portée"
  ChannelLayout channelLayout = ChannelLayout::Accpt1;
  int melodyOctave = 0;
  int accompOctave = 0;
  bool songSettingsDirty = false;
  long transposition = 0;  // semitones
  int keyTone = 0;         // key shown as "Ton", -7..7
  long reactionTimeMs = 300;  // conductor cue shown this long before its note
  // Target velocity ranges of melody, accompaniment and imported MIDI songs;
  // a value <= 1 means "not set" and the loader puts the defaults.
  int fmVelocityMin = 50, fmVelocityMax = 70;
  int faVelocityMin = 40, faVelocityMax = 70;
  int midVelocityMin = 40, midVelocityMax = 70;
  // Latency between the two synthesizers; positive sends the melody later.
  long synthLatencyMs = 0;
  // Programs sent at the start of play, per channel layout.
  int programAllOn1 = 0, programAllOn2 = 0;
  int programAccpt1 = 0, programAccpt2 = 0;
  int programMelody1 = 1, programMelody2 = 0;
  bool organMode = false;  // the Decap organ adaptation
  // Melody-accompaniment velocity gap (-50..77), added to the melody after mapping.
  int velocityOffset = 15;
  // The pseudo-pedal adaptation is in force: sustain messages are not sent.
  bool pseudoPedalOn = false;
  // Audio play mode of the recorded accompaniment or solo: 0 none; 2 the
  // audio accompaniment; 4 the guided run in which each press is armed.
  int audioMode = 0;
  // The recorded accompaniment is chosen as what plays ("Audio" in the mode
  // panel); the mode label then reads "Audio".
  bool audioFlowOn = false;
  // Measures per stroke of the automatic sustain pedal (0: the pedal's own rule).
  long pedalMeasures = 0;
  // Main volume (controller 7) of one-channel layouts, of channel 1 and of
  // channel 2, as the volume panel stores them: "1".."127".
  std::string volumeSingleText = "127";
  std::string volumeChannel1Text = "127";
  std::string volumeChannel2Text = "127";
  // The volumes were chosen for this song: every start of play sends them.
  bool volumesSet = false;
  // The soloist's key as shown ("Do = C"), from keyTone.
  std::string soloKeyName;
  // Base name of the score pages, and the recording that goes with the song:
  // where in it the song begins, and its name without ".wav" in the song folder.
  std::string scoreName;
  long audioStartMs = 0;
  std::string audioFileName;
  // Full path of the recording attached to the song; empty when none.
  std::string audioFilePath;
};

}  // namespace lyravo::song
