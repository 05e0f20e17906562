#pragma once
// A wave player that accepts every command and never plays. For tests that
// follow the screens and the MIDI devices, where the wave soundtrack must
// neither fail (as a missing file would with NullWavePlayer) nor advance.
#include <string>

#include "platform/audio/WavePlayer.h"

namespace lyravo::test {

class QuietWave : public audio::WavePlayer {
 public:
  void setDeviceType(const std::string&) override {}
  void setFileName(const std::string&) override {}
  void setFrom(long) override {}
  bool command(const std::string&) override { return true; }
  int mode() const override { return audio::kModeNotOpen; }
  long positionMs() const override { return 0; }
};

}  // namespace lyravo::test
