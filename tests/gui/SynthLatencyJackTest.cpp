// End to end on a JACK server of our own: a demo song plays through the real
// scheduler, the real timer and the MIDI output, and every message leaves
// through RtMidi on two JACK ports, the accompaniment's synthesizer (FA) and
// the melody's (FM). Each port is connected to a loopback input of the test
// that stamps what arrives. The latency between the two synthesizers must
// show on the wire as it does in the program's own journal: the melody's
// note-ons arrive that much later (or earlier) than without latency, and the
// accompaniment does not move.
#include <gtest/gtest.h>
#include <rtmidi/RtMidi.h>

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/Session.h"
#include "control/render/Performance.h"
#include "control/song/LoadPipeline.h"
#include "control/song/MidiOpening.h"
#include "control/synth/LatencyCompensation.h"
#include "i18n/Language.h"
#include "platform/audio/NullWavePlayer.h"
#include "platform/midi/rtmidi/RtMidiBackend.h"
#include "platform/timer/qt/QtHiTimer.h"
#include "playback/Scheduler.h"
#include "GuiApplication.h"
#include "support/DummyJackServer.h"

namespace lyravo::test {
namespace {

using namespace std::chrono_literals;

const std::string kSong = std::string(LYRAVO_DATA_DIR) + "/songs/Frere Jacques.q@n";

// The accompaniment's synthesizer is device 0, the melody's device 1.
constexpr int kFA = 0, kFM = 1;
// Enough of the song for a few dozen notes on each synthesizer.
constexpr long long kPlayedUs = 6'000'000;
// MIDI through JACK moves once per period: 64 frames at 44100 Hz is 1.5 ms.
constexpr int kJackPeriodFrames = 64;
// How far the median shift may stray on a loaded two-core machine: the real
// timer's period plus JACK's period, each way, with room to spare.
constexpr double kShiftToleranceMs = 8.0;
// A message that has not arrived this long after it left is taken as lost.
constexpr long long kLostAfterUs = 200'000;

long long steadyUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct Message {
  long long us = 0;  // steady clock, or since the first step once collected
  std::array<unsigned char, 3> bytes{};
};

bool isNoteOn(const Message& m) { return (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0; }

// A JACK MIDI input of the test that keeps every message with the moment its
// JACK period delivered it.
class Loopback {
 public:
  explicit Loopback(const std::string& client) : in_(RtMidi::UNIX_JACK, client) {
    in_.ignoreTypes(false, false, false);  // the connection probe is active sensing
    in_.setCallback(&Loopback::onMessage, this);
    in_.openVirtualPort("in");
  }
  std::vector<Message> take() {
    std::lock_guard lock(mutex_);
    std::vector<Message> out;
    out.swap(got_);
    return out;
  }

 private:
  static void onMessage(double, std::vector<unsigned char>* bytes, void* self) {
    Message m;
    m.us = steadyUs();
    for (std::size_t i = 0; i < bytes->size() && i < m.bytes.size(); ++i) m.bytes[i] = (*bytes)[i];
    auto* loop = static_cast<Loopback*>(self);
    std::lock_guard lock(loop->mutex_);
    loop->got_.push_back(m);
  }

  RtMidiIn in_;
  std::mutex mutex_;
  std::vector<Message> got_;
};

// What one run sent to each device and what came back on its loopback,
// note-ons only, timed from the first step.
struct Heard {
  std::array<std::vector<Message>, 2> sent;
  std::array<std::vector<std::optional<long long>>, 2> wireUs;  // per sent note-on; empty when lost
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

class SynthLatencyJack : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!jack_.waitReady()) GTEST_SKIP() << "jackd cannot start here; the JACK end-to-end test is skipped";
    // The program's real timer runs on the Qt event loop of the test program.
    test::guiApplication();
    loops_[kFA] = std::make_unique<Loopback>("lyravo-wire-fa");
    loops_[kFM] = std::make_unique<Loopback>("lyravo-wire-fm");
    out_ = std::make_unique<midi::RtMidiBackend>(midi::RtMidiBackend::Options{RtMidi::UNIX_JACK, "Lyravo"});
    ASSERT_TRUE(out_->available()) << out_->lastError();
    const char* clients[2] = {"lyravo-wire-fa", "lyravo-wire-fm"};
    for (int d : {kFA, kFM}) {
      int port = -1;
      for (int i = 0; i < out_->portCount(); ++i) {
        if (out_->portName(i).find(clients[d]) != std::string::npos) port = i;
      }
      ASSERT_GE(port, 0) << clients[d] << " is not listed";
      ASSERT_EQ(out_->open(port, handles_[d]), midi::kMidiOk) << out_->lastError();
    }
    // JACK makes the connections asynchronously: probe both until something
    // comes through, so that no note of the song is sent into the void.
    std::array<bool, 2> connected{};
    for (int i = 0; i < 300 && !(connected[kFA] && connected[kFM]); ++i) {
      for (int d : {kFA, kFM}) {
        out_->send(handles_[d], midi::packShortMessage(0xFE, 0, 0));
      }
      std::this_thread::sleep_for(10ms);
      for (int d : {kFA, kFM}) connected[d] = connected[d] || !loops_[d]->take().empty();
    }
    ASSERT_TRUE(connected[kFA] && connected[kFM]) << "nothing came back through JACK";
  }
  void TearDown() override {
    if (out_) {
      for (midi::MidiHandle h : handles_) {
        if (h != 0) out_->close(h);
      }
    }
    out_.reset();
    loops_ = {};
  }

  // Plays the start of the song in Duo on the two synthesizers, `latencyMs`
  // apart, in real time.
  Heard play(long latencyMs) {
    Heard run;
    timer::QtHiTimer timer;
    app::View view;
    audio::NullWavePlayer wave;
    control::render::RecordingDevices devices({"FA", "FM"});
    app::Session session(app::Platform{devices, timer, wave, view});
    i18n::ChargerTaal(session.messages);
    session.screen.screenState = app::screen::kSongLists;
    song::installMidiImport(session.loadHooks);
    control::synth::installLatencyCompensation(session);
    const song::LoadResult r = song::loadSongFile(session, kSong, song::LoadStage::Loaded);
    EXPECT_TRUE(r.ok()) << r.reason;
    if (!r.ok()) return run;
    control::render::Performance performance(session, devices, steadyUs);
    // Every message leaves on the wire the moment the program sends it.
    devices.also = [this](int device, std::uint32_t packed) { out_->send(handles_[device], packed); };
    session.app.deviceFA = kFA;
    session.app.staffDevice[0] = kFM;
    session.app.twoSynthRouting = true;
    session.settings.playMode = "Duo";
    session.settings.channelLayout = song::ChannelLayout::Accpt1;
    session.settings.synthLatencyMs = latencyMs;
    control::synth::AppliquerDifferencelatence(session);
    for (auto& loop : loops_) loop->take();

    performance.prepare();
    const long long originUs = steadyUs() - performance.nowUs();
    performance.start();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (!session.screen.isPlaying || !timer.enabled() || performance.nowUs() >= kPlayedUs) QCoreApplication::quit();
    });
    watch.start(20);
    QCoreApplication::exec();
    if (session.screen.isPlaying) performance.stop();
    std::this_thread::sleep_for(std::chrono::microseconds(kLostAfterUs));

    for (const control::render::Performed& p : devices.performed()) {
      Message m{p.us, {static_cast<unsigned char>(p.status), static_cast<unsigned char>(p.data1),
                       static_cast<unsigned char>(p.data2)}};
      if (isNoteOn(m) && (p.device == kFA || p.device == kFM)) run.sent[static_cast<std::size_t>(p.device)].push_back(m);
    }
    // Messages on one port arrive in the order they left: each note-on sent
    // is matched with the next arrival of the same bytes soon after it.
    for (int d : {kFA, kFM}) {
      std::vector<Message> arrived;
      for (Message m : loops_[d]->take()) {
        m.us -= originUs;
        if (isNoteOn(m)) arrived.push_back(m);
      }
      std::size_t next = 0;
      for (const Message& s : run.sent[d]) {
        std::optional<long long> at;
        for (std::size_t i = next; i < arrived.size() && arrived[i].us <= s.us + kLostAfterUs; ++i) {
          if (arrived[i].bytes == s.bytes && arrived[i].us >= s.us) {
            at = arrived[i].us;
            next = i + 1;
            break;
          }
        }
        run.wireUs[d].push_back(at);
      }
    }
    return run;
  }

  testing::DummyJackServer jack_{kJackPeriodFrames};
  std::array<std::unique_ptr<Loopback>, 2> loops_;
  std::unique_ptr<midi::RtMidiBackend> out_;
  std::array<midi::MidiHandle, 2> handles_{};
};

// The shift on the wire of one device's note-ons against the run without
// latency, note by note, leaving out those lost on the way and the melody
// notes a negative latency would move before the start.
struct Shift {
  std::vector<double> ms;
  std::size_t lost = 0;
};

Shift wireShift(const Heard& plain, const Heard& shifted, int device, long latencyMs) {
  Shift s;
  const auto d = static_cast<std::size_t>(device);
  const std::size_t n = std::min(plain.sent[d].size(), shifted.sent[d].size());
  for (std::size_t k = 0; k < n; ++k) {
    EXPECT_EQ(shifted.sent[d][k].bytes, plain.sent[d][k].bytes) << "device " << device << ", note " << k;
    if (device == kFM && plain.sent[d][k].us / 1000 + latencyMs < 0) continue;
    if (!plain.wireUs[d][k] || !shifted.wireUs[d][k]) {
      ++s.lost;
      continue;
    }
    s.ms.push_back(static_cast<double>(*shifted.wireUs[d][k] - *plain.wireUs[d][k]) / 1000.0);
  }
  return s;
}

TEST_F(SynthLatencyJack, TheMelodyMovesOnTheWireByTheLatencyAndTheAccompanimentStays) {
  // Fewer compared notes than this would make a median that says nothing.
  constexpr std::size_t kFewestNotes = 8;
  const Heard plain = play(0);
  ASSERT_FALSE(plain.sent[kFM].empty());
  ASSERT_FALSE(plain.sent[kFA].empty());
  struct Case {
    long latencyMs;
  } cases[] = {{30}, {-30}};
  for (const Case& c : cases) {
    const Heard run = play(c.latencyMs);
    const Shift melody = wireShift(plain, run, kFM, c.latencyMs);
    const Shift accompaniment = wireShift(plain, run, kFA, c.latencyMs);
    auto figures = [](const Shift& s) {
      char text[160];
      if (s.ms.empty()) {
        std::snprintf(text, sizeof text, "no note compared, %zu lost", s.lost);
      } else {
        std::snprintf(text, sizeof text, "median %+.2f ms (min %+.2f, max %+.2f) over %zu notes, %zu lost", median(s.ms),
                      *std::min_element(s.ms.begin(), s.ms.end()), *std::max_element(s.ms.begin(), s.ms.end()),
                      s.ms.size(), s.lost);
      }
      return std::string(text);
    };
    std::printf("latency %+ld ms: melody shift %s; accompaniment shift %s\n", c.latencyMs, figures(melody).c_str(),
                figures(accompaniment).c_str());
    ASSERT_GE(melody.ms.size(), kFewestNotes) << "latency " << c.latencyMs;
    ASSERT_GE(accompaniment.ms.size(), kFewestNotes) << "latency " << c.latencyMs;
    const double melodyShift = median(melody.ms);
    const double accompanimentShift = median(accompaniment.ms);
    EXPECT_NEAR(melodyShift, static_cast<double>(c.latencyMs), kShiftToleranceMs) << "latency " << c.latencyMs;
    EXPECT_NEAR(accompanimentShift, 0.0, kShiftToleranceMs) << "latency " << c.latencyMs;
  }
}

}  // namespace
}  // namespace lyravo::test
