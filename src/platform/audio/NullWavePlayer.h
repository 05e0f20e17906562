#pragma once
// A wave player that plays nothing but keeps the command contract: "open"
// fails for a missing or unreadable file, "Play" starts at "From", "stop"
// keeps the position, "close" releases. Its position moves only when the
// owner says time has passed. For tests and lyravo-tool.
#include <string>

#include "platform/audio/WaveCommands.h"
#include "platform/audio/WavePlayer.h"

namespace lyravo::audio {

class NullWavePlayer : public WavePlayer {
 public:
  void setDeviceType(const std::string& type) override { deviceType_ = type; }
  void setFileName(const std::string& path) override { fileName_ = path; }
  void setFrom(long ms) override { from_ = ms < 0 ? 0 : ms; hasFrom_ = true; }

  bool command(const std::string& cmd) override {
    switch (parseWaveCommand(cmd)) {
      case WaveCommand::kOpen:
        if (!isWaveDevice(deviceType_) || !readableFile(fileName_)) return false;
        mode_ = kModeStopped;
        positionMs_ = 0;
        return true;
      case WaveCommand::kPlay:
        if (mode_ == kModeNotOpen) return false;
        if (hasFrom_) positionMs_ = from_;
        hasFrom_ = false;
        mode_ = kModePlaying;
        return true;
      case WaveCommand::kStop:
        if (mode_ == kModeNotOpen) return false;
        mode_ = kModeStopped;
        return true;
      case WaveCommand::kClose:
        mode_ = kModeNotOpen;
        positionMs_ = 0;
        return true;
      case WaveCommand::kUnknown:
        break;
    }
    return false;
  }

  int mode() const override { return mode_; }
  long positionMs() const override { return positionMs_; }

  // Moves the position as if `ms` of the recording had played.
  void elapse(long ms) {
    if (mode_ == kModePlaying) positionMs_ += ms;
  }
  const std::string& fileName() const { return fileName_; }

 private:
  std::string deviceType_ = "WaveAudio";
  std::string fileName_;
  long from_ = 0;
  bool hasFrom_ = false;
  int mode_ = kModeNotOpen;
  long positionMs_ = 0;
};

}  // namespace lyravo::audio
