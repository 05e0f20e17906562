#pragma once
// The play modes of a song: what sounds and what the musician plays.
#include <cstdint>
#include <string_view>

#include "song/CodedText.h"

namespace lyravo::song {

enum class PlayMode : std::uint8_t {
  Other,
  Accompaniment,  // "Accpt": the accompaniment alone; the musician plays the melody
  Duo,            // "Duo": melody and accompaniment
  Melody,         // "Mélodie": the melody alone
  Audio,          // "Audio": the accompaniment with a recording that sings the melody
  PerStaff,       // "Portée": one channel per staff
  Follow,         // "Suivre": the accompaniment alone, following the soloist's notes as they arrive
};

constexpr PlayMode parsePlayMode(std::string_view text) {
  if (text == "Accpt") return PlayMode::Accompaniment;
  if (text == "Duo") return PlayMode::Duo;
  if (text == "Mélodie") return PlayMode::Melody;
  if (text == "Audio") return PlayMode::Audio;
  if (text == "Portée") return PlayMode::PerStaff;
  if (text == "Suivre") return PlayMode::Follow;
  return PlayMode::Other;
}

// Accompaniment-only play: "Accpt", "Audio" where a recording sings, and
// "Suivre" where the musician plays the melody and the accompaniment follows.
constexpr bool accompanimentOnly(PlayMode m) {
  return m == PlayMode::Accompaniment || m == PlayMode::Audio || m == PlayMode::Follow;
}

using PlayModeText = CodedText<PlayMode, parsePlayMode>;

}  // namespace lyravo::song
