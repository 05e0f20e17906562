// The microphone end to end, on a real sound server: a violin phrase played
// into it is captured through Qt Multimedia, stamped on the steady clock,
// and heard by the note detector as the notes played, at the time they
// sounded; and again after a pause in which the device sent nothing.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/WaveSamples.h"
#include "platform/audio/qt/QtAudioInput.h"
#include "platform/midi/fluidsynth/SoundFont.h"
#include "playback/listen/NoteDetector.h"
#include "SoundServer.h"
#include "gui/GuiApplication.h"
#include "support/RenderedPerformance.h"
#include "support/TempFolder.h"

namespace lyravo::test {
namespace {

using playback::listen::DetectedNote;

double steadyMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

TEST(MicrophoneSoundServer, APhrasePlayedIntoTheServerIsHeardThroughQtAsItsNotesWhenTheySoundedAlsoAfterAPause) {
  if (midi::findSoundFont().empty()) GTEST_SKIP() << "no soundfont in /usr/share/sounds/sf2";
  testing::PulseSoundServer& server = soundServer();
  ASSERT_TRUE(server.ready()) << "pulseaudio (scripts/install-deps) did not start";
  guiApplication();

  // A leap, steps and a repeated note, each released a breath before the next.
  const std::vector<PerformedNote> phrase = {{62, 300, true}, {67, 900, true}, {71, 1500, true},
                                             {71, 2100, true}, {66, 2700, true}, {67, 3300, true}};
  constexpr double kBreathMs = 100.0;
  TempFolder folder;
  const std::string wav = folder.file("phrase.wav");
  std::string error;
  ASSERT_TRUE(renderNotes(phrase, kViolin, wav, error, kBreathMs)) << error;

  audio::MonoSamples sound;
  ASSERT_TRUE(audio::readWaveMono(wav, sound, error)) << error;
  ASSERT_EQ(sound.sampleRate, testing::PulseSoundServer::kRate);

  audio::QtAudioInput input;
  const std::vector<std::string> devices = input.deviceNames();
  ASSERT_FALSE(devices.empty()) << "the server's capture device is not offered as a microphone";
  std::unique_ptr<playback::listen::NoteDetector> detector;
  std::vector<DetectedNote> heard;
  double lastBlockMs = -1.0;
  bool stampsInOrder = true;
  double worstStampGapMs = 0.0;  // how far a block's last frame lies from the steady clock when it is read
  ASSERT_TRUE(input.open(devices.front(), [&](const audio::CapturedBlock& block) {
    if (!detector) {
      detector = std::make_unique<playback::listen::NoteDetector>(block.sampleRate);
      detector->setRange(62, 74);
    }
    stampsInOrder = stampsInOrder && block.firstFrameMs > lastBlockMs;
    lastBlockMs = block.firstFrameMs;
    const double lastFrameMs = block.firstFrameMs + 1000.0 * static_cast<double>(block.count) / block.sampleRate;
    worstStampGapMs = std::max(worstStampGapMs, std::abs(steadyMs() - lastFrameMs));
    detector->feed(block, heard);
  })) << input.error();
  EXPECT_TRUE(input.capturing());

  // The phrase twice, three seconds apart (a second take): the device
  // sends nothing in between.
  constexpr double kPauseMs = 3000.0;
  for (int take = 1; take <= 2; ++take) {
    SCOPED_TRACE("take " + std::to_string(take));
    heard.clear();
    const double playedAt = server.play(sound);
    constexpr double kLongestMs = 15000.0;
    const double tailMs = take == 1 ? kPauseMs : 600.0;  // the last note's decision after the sound ends
    double endedAt = -1.0;
    while (steadyMs() - playedAt < kLongestMs && (endedAt < 0 || steadyMs() - endedAt < tailMs)) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      if (endedAt < 0 && server.played()) endedAt = steadyMs();
    }
    ASSERT_GE(endedAt, 0.0) << "the sound never finished playing";
    EXPECT_TRUE(stampsInOrder);
    // A block is stamped as captured, not as read: the stamps never drift
    // far from the steady clock the follower runs on.
    constexpr double kStampToleranceMs = 250.0;
    EXPECT_LE(worstStampGapMs, kStampToleranceMs);
    worstStampGapMs = 0.0;

    std::string listed;
    for (const auto& n : heard) {
      listed += std::to_string(n.pitch) + "@" + std::to_string(std::lround(n.onsetMs - playedAt)) + " ";
    }
    // Each note heard at the time it went into the server, within what the
    // detector itself allows on the same sound read from the file.
    constexpr double kOnsetToleranceMs = 90.0;
    for (std::size_t i = 0; i < phrase.size(); ++i) {
      const double at = playedAt + phrase[i].ms;
      const auto found = std::find_if(heard.begin(), heard.end(), [&](const DetectedNote& n) {
        return n.pitch == phrase[i].pitch && std::abs(n.onsetMs - at) <= kOnsetToleranceMs;
      });
      EXPECT_NE(found, heard.end()) << "note " << i << " (" << phrase[i].pitch << ") not heard: " << listed;
    }
  }
  input.close();
}

}  // namespace
}  // namespace lyravo::test
