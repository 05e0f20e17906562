// The program as main() builds it, with an in-memory microphone: the File
// menu's "Microphone du soliste…" lists the devices there are and takes the
// one chosen; in the "Suivre" play mode the note a singer holds is shown
// under the Mode button, and the play mode's name again in silence.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QInputDialog>
#include <QTest>

#include <cmath>
#include <string>
#include <vector>

#include "GuiApplication.h"
#include "ProgramRig.h"
#include "app/Session.h"
#include "app/gui/Program.h"
#include "control/song/LoadPipeline.h"
#include "platform/audio/memory/MemoryAudioInput.h"
#include "platform/midi/memory/MemoryMidiDevices.h"
#include "platform/timer/qt/QtHiTimer.h"
#include "platform/timer/qt/QtOneShotTimer.h"
#include "support/SilentWave.h"

namespace lyravo::test {
namespace {

constexpr const char* kMic = "USB microphone";
constexpr int kRate = 48000;

// The microphones plugged in, built before the program that lists them.
struct TwoMicrophones {
  audio::MemoryAudioInput mic{{"Built-in microphone", kMic}};
};

struct ListeningProgram : TwoMicrophones, RealTimeProgram {
  ListeningProgram() : RealTimeProgram(nullptr, &mic) {}
};

// Half a second of A4 (440 Hz) sung with two overtones, then silence.
audio::MonoSamples singA(double seconds) {
  audio::MonoSamples s;
  s.sampleRate = kRate;
  s.frames.assign(static_cast<std::size_t>(seconds * kRate), 0.0F);
  for (std::size_t i = 0; i < static_cast<std::size_t>(0.5 * kRate); ++i) {
    const double w = 2.0 * M_PI * 440.0 * static_cast<double>(i) / kRate;
    s.frames[i] = static_cast<float>(0.3 * (std::sin(w) + 0.5 * std::sin(2 * w) + 0.25 * std::sin(3 * w)));
  }
  return s;
}

TEST(MicrophoneWindow, TheMicrophoneIsChosenInTheFileMenuAndTheNoteHeardIsShownUnderTheModeButton) {
  ListeningProgram p;
  auto& s = p.session;
  s.screen.screenState = 4;
  ASSERT_TRUE(song::loadSongFile(s, std::string(LYRAVO_DATA_DIR) + "/songs/Amazing Grace.q@n").ok());
  p.program.window.show();
  QApplication::processEvents();

  // The dialog offers "none" and both devices; the musician takes the USB one.
  QStringList offered;
  p.program.window.modalHook = [&](QDialog& dialog) {
    auto* input = dynamic_cast<QInputDialog*>(&dialog);
    ASSERT_NE(input, nullptr);
    offered = input->comboBoxItems();
    input->setTextValue(kMic);
    input->setResult(QDialog::Accepted);
  };
  s.events.raise("mnuMicroSoliste", app::ControlEvent::Click);
  ASSERT_EQ(offered.size(), 3);
  EXPECT_EQ(offered[0].toStdString(), s.messages(1283));
  EXPECT_EQ(s.app.soloistMicrophone, kMic);
  EXPECT_TRUE(p.program.follow.microphone.listening());

  s.settings.playMode = "Suivre";
  p.mic.setSamples(singA(1.2));
  p.mic.startAt(0.0);
  p.mic.deliverUntil(400.0);
  QApplication::processEvents();
  EXPECT_EQ(p.program.window.text("lblMode"), "La5") << "the A sung is not shown";
  p.mic.deliverUntil(1200.0);
  QApplication::processEvents();
  EXPECT_EQ(p.program.window.text("lblMode"), "Suivre");
}

TEST(MicrophoneWindow, WithoutAnyMicrophoneTheMenuSaysSo) {
  ListeningProgram p;
  p.mic.unplug("Built-in microphone");
  p.mic.unplug(kMic);
  p.session.events.raise("mnuMicroSoliste", app::ControlEvent::Click);
  ASSERT_EQ(p.boxes.size(), 1U);
  EXPECT_EQ(p.boxes[0], p.session.messages(1278));
}

}  // namespace
}  // namespace lyravo::test
