/*
 * Turns messages from a MIDI input port into the floor mouse's right-button press and release on
 * the main window. openPort closes any open port, clears the press state and opens the port named
 * in the application settings, whose callback only queues each message and calls wake. drain, on
 * the main thread, empties that queue and maps each message through pedalEdge to press or release,
 * which raise frmMain's MouseDown and MouseUp with button 2. down_ stops a repeated press or
 * release from being raised twice, and releaseOwed_ records that a MouseUp is held back until the
 * pedal comes up. checkPort closes a vanished port with one message and opens it again once it is
 * listed.
 */
#include "control/keys/MidiPedal.h"

#include <cctype>

#include "app/AppSettingsFile.h"
#include "app/Session.h"
#include "i18n/SharedMessages.h"
#include "platform/midi/MidiOutDevices.h"

namespace lyravo::control::keys {

namespace {

constexpr int kRightButton = 2;  // the floor mouse's pedal button
constexpr int kControlChange = 0xB0;
constexpr int kNoteOn = 0x90;
constexpr int kNoteOff = 0x80;

using i18n::kMsgMidiPedalTitle;
constexpr int kMsgPortGone = 964;      // "L'entrée MIDI de la pédale a disparu :"
constexpr int kMsgStillWorking = 965;  // "Le clavier et la souris continuent à fonctionner."
constexpr int kMsgCannotOpen = 966;    // "Impossible d'ouvrir l'entrée MIDI :"

// "Pedal:Pedal MIDI 1 20:0" without its " 20:0".
std::string withoutAddress(const std::string& name) {
  // "Pedal:Pedal MIDI 1 20:0" gives the tail "20:0", with its colon at 2 and digits elsewhere, so
  // the name becomes "Pedal:Pedal MIDI 1".
  const std::size_t space = name.rfind(' ');
  if (space == std::string::npos) return name;
  const std::string tail = name.substr(space + 1);
  const std::size_t colon = tail.find(':');
  // A tail with no colon, or with the colon first or last, such as "1", ":0" or "20:", leaves the
  // name whole.
  if (colon == std::string::npos || colon == 0 || colon + 1 == tail.size()) return name;
  for (std::size_t i = 0; i < tail.size(); ++i) {
    if (i != colon && !std::isdigit(static_cast<unsigned char>(tail[i]))) return name;
  }
  return name.substr(0, space);
}

}  // namespace

PedalEdge pedalEdge(const app::MidiPedalChoice& choice, const midi::MidiInMessage& m) {
  // The low four bits, the channel, are dropped, so a pedal on any channel counts.
  const int kind = m.status & 0xF0;
  if (choice.anyNote) {
    // A note-on with velocity 0 counts as a release.
    if (kind == kNoteOn) return m.data2 > 0 ? PedalEdge::kPress : PedalEdge::kRelease;
    if (kind == kNoteOff) return PedalEdge::kRelease;
    return PedalEdge::kNone;
  }
  // In controller mode only a control change for the chosen controller number counts; its value
  // decides press or release.
  if (kind != kControlChange || m.data1 != choice.controller) return PedalEdge::kNone;
  return m.data2 >= app::MidiPedalChoice::kPressedFrom ? PedalEdge::kPress : PedalEdge::kRelease;
}

bool samePort(const std::string& a, const std::string& b) {
  // The empty check keeps an empty name from matching a name that shrinks to nothing once its
  // address is removed.
  return a == b || (!a.empty() && withoutAddress(a) == withoutAddress(b));
}

MidiPedal::MidiPedal(app::Session& session, midi::MidiInBackend& input) : s_(session), in_(input) {}

MidiPedal::~MidiPedal() { in_.close(); }

std::vector<std::string> MidiPedal::ports() const {
  std::vector<std::string> names;
  for (int i = 0, n = in_.portCount(); i < n; ++i) names.push_back(in_.portName(i));
  return names;
}

const app::MidiPedalChoice& MidiPedal::choice() const { return s_.app.midiPedal; }

int MidiPedal::findPort(const std::string& name) const {
  if (name.empty()) return -1;
  const std::vector<std::string> names = ports();
  // An exact name wins before a name that matches only without its address.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return static_cast<int>(i);
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (samePort(names[i], name)) return static_cast<int>(i);
  }
  return -1;
}

bool MidiPedal::openPort(bool sayWhy) {
  // The press state is cleared, so nothing held before a reopen carries over to the new port.
  in_.close();
  connected_ = false;
  down_ = false;
  releaseOwed_ = false;
  const std::string& name = s_.app.midiPedal.port;
  // No port chosen: true, but connected_ stays false.
  if (name.empty()) return true;
  const int port = findPort(name);
  // A name not found gives kMidiBadDevice without calling open; wake is called only when push
  // returns true.
  const int rc = port < 0 ? midi::kMidiBadDevice : in_.open(port, [this](const midi::MidiInMessage& m) {
    // The input thread: hand over, never wait.
    if (queue_.push(m) && wake) wake();
  });
  connected_ = rc == midi::kMidiOk;
  if (!connected_ && sayWhy) say(kMsgCannotOpen);
  return connected_;
}

bool MidiPedal::choose(const app::MidiPedalChoice& choice) {
  // The choice is stored even when its port then fails to open.
  s_.app.midiPedal = choice;
  return openPort(true);
}

void MidiPedal::restore() {
  const std::string path = app::settingsFileToRead(s_.app);
  // With no settings file the choice in force is left as it is.
  if (path.empty()) return;
  app::MidiPedalChoice saved;
  if (!app::readMidiPedalChoice(path, saved)) return;
  s_.app.midiPedal = saved;
  // A pedal left unplugged since the last run is no news: it is opened
  // as soon as it appears.
  openPort(false);
}

void MidiPedal::drain() {
  midi::MidiInMessage m;
  while (queue_.pop(m)) {
    // Messages are still popped while disconnected, so the queue empties.
    if (!connected_) continue;  // arrived before the port was closed
    switch (pedalEdge(s_.app.midiPedal, m)) {
      case PedalEdge::kPress:
        if (!down_) press();
        break;
      case PedalEdge::kRelease:
        if (down_) release();
        break;
      case PedalEdge::kNone:
        break;
    }
  }
}

void MidiPedal::press() {
  down_ = true;
  app::EventArgs downArgs;
  downArgs.button = kRightButton;
  s_.events.raise("frmMain", app::ControlEvent::MouseDown, downArgs);
  // On the performance screen the MouseUp follows at once and the command runs at the press.
  // Elsewhere it waits for the pedal's release, so Form_MouseUp's hold time spans the real hold.
  // The screen at the press decides which.
  releaseOwed_ = s_.screen.screenState != app::screen::kPerformance;
  if (!releaseOwed_) {
    app::EventArgs upArgs;
    upArgs.button = kRightButton;
    s_.events.raise("frmMain", app::ControlEvent::MouseUp, upArgs);
  }
}

void MidiPedal::release() {
  down_ = false;
  // When the MouseUp was already raised at the press, a release only clears down_.
  if (!releaseOwed_) return;
  releaseOwed_ = false;
  app::EventArgs upArgs;
  upArgs.button = kRightButton;
  s_.events.raise("frmMain", app::ControlEvent::MouseUp, upArgs);
}

void MidiPedal::say(int what) {
  // Three lines: the message, the port name, and that keyboard and mouse still work.
  const std::string text =
      s_.messages(what) + "\r\n" + s_.app.midiPedal.port + "\r\n" + s_.messages(kMsgStillWorking);
  if (notify) notify(text, s_.messages(kMsgMidiPedalTitle));
  else s_.view().messageBox(text, s_.messages(kMsgMidiPedalTitle), app::Buttons::Ok);
}

void MidiPedal::checkPort() {
  const std::string& name = s_.app.midiPedal.port;
  // No port chosen: nothing to watch.
  if (name.empty()) return;
  const bool present = findPort(name) >= 0;
  if (connected_ && !present) {
    in_.close();
    connected_ = false;
    down_ = false;
    // A press in progress is dropped with its pending MouseUp.
    releaseOwed_ = false;
    say(kMsgPortGone);
  } else if (!connected_ && present) {
    // The port is back: it is opened again with no message.
    openPort(false);
  }
}

}  // namespace lyravo::control::keys
