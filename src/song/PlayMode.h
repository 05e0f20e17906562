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
};

constexpr PlayMode parsePlayMode(std::string_view text) {
  if (text == "Accpt") return PlayMode::Accompaniment;
  if (text == "Duo") return PlayMode::Duo;
  if (text == "Mélodie") return PlayMode::Melody;
  if (text == "Audio") return PlayMode::Audio;
  if (text == "Portée") return PlayMode::PerStaff;
  return PlayMode::Other;
}

// Accompaniment-only play: "Accpt", and "Audio" where a recording sings.
constexpr bool accompanimentOnly(PlayMode m) { return m == PlayMode::Accompaniment || m == PlayMode::Audio; }

using PlayModeText = CodedText<PlayMode, parsePlayMode>;

}  // namespace lyravo::song
