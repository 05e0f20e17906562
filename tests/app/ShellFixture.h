#pragma once
// A session over in-memory devices, a virtual timer, a silent wave player
// and a recording view.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "RecordingView.h"
#include "app/Session.h"
#include "platform/audio/WavePlayer.h"
#include "platform/midi/memory/MemoryMidiDevices.h"
#include "platform/timer/virtual/VirtualTimer.h"

namespace lyravo::test {

class SilentWave : public audio::WavePlayer {
 public:
  void setDeviceType(const std::string& t) override { deviceType = t; }
  void setFileName(const std::string&) override {}
  void setFrom(long) override {}
  bool command(const std::string& c) override {
    commands.push_back(c);
    return true;
  }
  int mode() const override { return audio::kModeNotOpen; }
  long positionMs() const override { return 0; }
  std::string deviceType;
  std::vector<std::string> commands;
};

// A fresh, empty temporary folder removed at the end of the test.
class TempFolder {
 public:
  TempFolder() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("lyravo-shell-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string str() const { return path_.string() + "/"; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct ShellFixture {
  midi::MemoryMidiDevices devices;
  timer::VirtualTimer timer;
  SilentWave wave;
  RecordingView view;
  app::Session session{app::Platform{devices, timer, wave, view}};
};

}  // namespace lyravo::test
