#pragma once
// Settings that belong to the song being played and are kept in its
// interpretations: tempo, play mode, channel layout, octaves and the like.
#include <string>

namespace lyravo::song {

struct SongSettings {
  long songTempo = 120;          // general tempo, quarter notes per minute
  std::string playMode = "Duo";  // "Accpt", "Duo", "Mélodie", "Audio", "Portée"
  int channelLayout = 23;        // message number of the layout: 22, 23, 1143 or 1166
  int melodyOctave = 0;
  int accompOctave = 0;
  bool songSettingsDirty = false;
};

}  // namespace lyravo::song
