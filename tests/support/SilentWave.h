#pragma once
// The wave player of the tests that follow the screens and the MIDI devices:
// it plays nothing, never advances, keeps the commands it was given and
// answers each with `accepts` (true: the soundtrack neither fails, as a
// missing file would with NullWavePlayer, nor plays; false: every command
// fails, as without a sound card).
#include <string>
#include <vector>

#include "platform/audio/WavePlayer.h"

namespace lyravo::test {

class SilentWave : public audio::WavePlayer {
 public:
  SilentWave() = default;
  explicit SilentWave(bool accepts) : accepts(accepts) {}

  void setDeviceType(const std::string& t) override { deviceType = t; }
  void setFileName(const std::string&) override {}
  void setFrom(long) override {}
  bool command(const std::string& c) override {
    commands.push_back(c);
    return accepts;
  }
  int mode() const override { return audio::kModeNotOpen; }
  long positionMs() const override { return 0; }

  bool accepts = true;
  std::string deviceType;
  std::vector<std::string> commands;
};

}  // namespace lyravo::test
