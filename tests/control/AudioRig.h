#pragma once
// A session with a song in a folder of its own, the musician's keys, the
// audio play mode and the violin set-up, a wave player that keeps the
// command contract (its position moves when the test says time passed), and
// the drives of a home folder that holds the song's folder.
#include <filesystem>
#include <string>

#include "app/Session.h"
#include "app/Shell.h"
#include "control/audio/AudioPlay.h"
#include "control/audio/Violin.h"
#include "control/keys/Keys.h"
#include "control/song/LoadPipeline.h"
#include "support/RecordingView.h"
#include "support/SessionRig.h"
#include "support/TempFolder.h"
#include "support/WaveFiles.h"

namespace lyravo::test {

class AudioRig : public SessionRig<RecordingView> {
 public:
  AudioRig() : SessionRig({"Synth FA", "Synth FM"}) {
    playOnVirtualClock();
    view.unscriptedAnswer = app::Answer::Ok;
    app::registerShellHandlers(session);
    control::keys::registerKeyHandlers(session);
    std::filesystem::create_directories(songFolder());
  }

  std::filesystem::path songFolder() const { return home.path() / "songs"; }
  std::string songFolderText() const { return songFolder().string() + "/"; }

  // Copies a test song into the song folder and opens it.
  bool load(const std::string& name) {
    const auto copy = songFolder() / name;
    std::filesystem::copy_file(std::string(LYRAVO_TEST_DATA) + "/songs/" + name, copy,
                               std::filesystem::copy_options::overwrite_existing);
    session.app.songFolder = songFolderText();
    const auto r = song::loadSongFile(session, copy.string());
    session.screen.screenState = app::screen::kPerformance;
    return r.ok();
  }
  // A recording of `seconds` in `folder`.
  std::string recording(const std::filesystem::path& folder, const std::string& name, double seconds = 8.0) {
    const std::string path = (folder / name).string();
    testing::writeToneWav(path, seconds);
    return path;
  }
  void click(const std::string& control) { session.events.raise(control, app::ControlEvent::Click); }

  TempFolder home{"lyravo-audio"};
  song::library::DriveEnvironment drives = [this] {
    song::library::DriveEnvironment env;
    env.homes = {home.path()};
    env.mountsFile = home.path() / "no-mounts";
    return env;
  }();
  control::audio::AudioPlay audio{session};
  control::audio::ViolinSetup violin{session, drives};
};

}  // namespace lyravo::test
