/*
 * Keeps the soloist's microphone open as the application settings name it and turns its captured
 * blocks into notes. Every open goes through openDevice, whether from choose, restore or
 * checkDevice, and each one starts with no detector and no note shown. heard feeds each block to a
 * NoteDetector built for that block's sample rate and hands every detected note, with its onset,
 * to notePlayed. It then passes the pitch still sounding to show, which writes it in the play mode
 * label while the mode is Follow.
 */
#include "control/follow/Microphone.h"

#include <algorithm>

#include "app/AppSettingsFile.h"
#include "app/Captions.h"
#include "app/Session.h"
#include "base/Text.h"
#include "song/Pitch.h"

namespace lyravo::control::follow {

namespace {

constexpr int kMsgMicrophoneTitle = 1277;  // "Microphone du soliste"
constexpr int kMsgCannotOpen = 1279;       // "Impossible d'ouvrir le microphone :"
constexpr int kMsgGone = 1282;             // "Le microphone du soliste a disparu :"

// Noteke's French name ("La5") is its first seven characters, right-aligned.
constexpr std::size_t kFrenchNameWidth = 7;

}  // namespace

Microphone::Microphone(app::Session& session, lyravo::audio::AudioInput* input) : s_(session), in_(input) {}

Microphone::~Microphone() {
  if (in_) in_->close();
}

std::vector<std::string> Microphone::devices() const { return in_ ? in_->deviceNames() : std::vector<std::string>{}; }

const std::string& Microphone::device() const { return s_.app.soloistMicrophone; }

// An empty name means no microphone and counts as success. Closing first and dropping the detector
// keeps no state of the old device in the new one.
bool Microphone::openDevice(bool sayWhy) {
  if (in_) in_->close();
  listening_ = false;
  detector_.reset();
  show(-1);
  const std::string& name = s_.app.soloistMicrophone;
  if (name.empty()) return true;
  listening_ = in_ != nullptr && in_->open(name, [this](const lyravo::audio::CapturedBlock& b) { heard(b); });
  if (!listening_ && sayWhy) say(s_.messages(kMsgCannotOpen) + "\r\n" + name);
  return listening_;
}

bool Microphone::choose(const std::string& device) {
  s_.app.soloistMicrophone = device;
  return openDevice(true);
}

void Microphone::restore() {
  const std::string path = app::settingsFileToRead(s_.app);
  if (path.empty()) return;
  std::string saved;
  if (!app::readSoloistMicrophone(path, saved)) return;
  s_.app.soloistMicrophone = saved;
  // A microphone left unplugged since the last run is no news: it is
  // opened as soon as it appears.
  openDevice(false);
}

void Microphone::checkDevice() {
  const std::string& name = s_.app.soloistMicrophone;
  if (name.empty() || !in_) return;
  const auto names = in_->deviceNames();
  const bool present = std::find(names.begin(), names.end(), name) != names.end();
  // A device gone from the list, or no longer capturing, is closed with one message. It is
  // reopened without a message once it is present again, so the message does not repeat while the
  // device stays away.
  if (listening_ && (!present || !in_->capturing())) {
    in_->close();
    listening_ = false;
    show(-1);
    say(s_.messages(kMsgGone) + "\r\n" + name);
  } else if (!listening_ && present) {
    openDevice(false);
  }
}

void Microphone::setPartRange(playback::listen::PartRange range) {
  range_ = range;
  // A range whose highest is 0 is never passed to the detector.
  if (detector_ && range_.highest > 0) detector_->setRange(range_.lowest, range_.highest);
}

void Microphone::heard(const lyravo::audio::CapturedBlock& block) {
  if (!listening_ || block.count == 0) return;
  // A new sample rate needs a new detector, and a new detector needs the part's range set again.
  if (!detector_ || detector_->sampleRate() != block.sampleRate) {
    detector_ = std::make_unique<playback::listen::NoteDetector>(block.sampleRate);
    if (range_.highest > 0) detector_->setRange(range_.lowest, range_.highest);
  }
  notes_.clear();
  detector_->feed(block, notes_);
  for (const auto& n : notes_) {
    if (notePlayed) notePlayed(n.pitch, n.onsetMs);
  }
  show(detector_->soundingPitch());
}

void Microphone::show(int pitch) {
  // Nothing is redrawn unless the pitch changed; -1 shows the play mode's caption instead of a
  // note.
  if (pitch == shown_) return;
  shown_ = pitch;
  if (s_.settings.playMode.code() != song::PlayMode::Follow) return;
  std::string text;
  if (pitch >= 0) {
    const std::string both = song::Noteke(pitch, false);
    text = std::string(base::trimBlanks(std::string_view(both).substr(0, kFrenchNameWidth)));
  } else {
    text = app::playModeCaption(s_);
  }
  s_.view().setText("lblMode", text);
}

void Microphone::say(const std::string& text) {
  const std::string title = s_.messages(kMsgMicrophoneTitle);
  if (notify) notify(text, title);
  else s_.view().messageBox(text, title, app::Buttons::Ok);
}

}  // namespace lyravo::control::follow
