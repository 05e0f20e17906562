#pragma once
// The wave player that accompanies a song with a recording: device type,
// file name, start position, the commands "open", "Play", "stop", "close",
// its mode and position. A failing command is skipped by the caller.
#include <string>

namespace lyravo::audio {

constexpr int kModeNotOpen = 524;
constexpr int kModePlaying = 526;
constexpr int kModeStopped = 525;

class WavePlayer {
 public:
  virtual ~WavePlayer() = default;
  virtual void setDeviceType(const std::string& type) = 0;
  virtual void setFileName(const std::string& path) = 0;
  virtual void setFrom(long ms) = 0;
  // "open", "Play", "stop", "close" (case-insensitive). Returns false on failure.
  virtual bool command(const std::string& cmd) = 0;
  virtual int mode() const = 0;
  virtual long positionMs() const = 0;
  // How long after "Play" the first sound of the recording leaves the
  // player, as measured on this machine; 0 for a player that starts at once.
  virtual long startLatencyMs() const { return 0; }
  // False when the machine has nowhere to send sound (no sound server, no
  // output device): a recording would then "play" in silence, its position
  // moving as if it were heard.
  virtual bool hasSoundOutput() const { return true; }
};

}  // namespace lyravo::audio
