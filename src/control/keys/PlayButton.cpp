// The Play button's own key handlers: the panic keys (Shift twice, Ctrl),
// the test message typed for a synthesizer, and the diagnostic dump.
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "app/Session.h"
#include "base/Text.h"
#include "control/keys/Keys.h"
#include "playback/MidiOutput.h"

namespace lyravo::control::keys {

namespace {

// askDump lists from the chosen line to 200 lines further, capped at the event count: start 10
// with 500 events gives 10..210.
constexpr long kDumpLines = 200;

using base::leadingNumber;

// The number after the first `marker` in `text`; false when there is none.
bool numberAfter(std::string_view text, std::string_view marker, long& value) {
  const auto at = text.find(marker);
  if (at == std::string_view::npos) return false;
  // True whenever the marker occurs, whatever follows it.
  value = leadingNumber(text.substr(at + marker.size()));
  return true;
}

std::string testMessagePrompt() {
  return "CC : \r\n"
         "0 - 6 = Sustain standard Legato\r\n"
         "21 - 25 = Staccato\r\n"
         "31 - 35 = Pizzicato\r\n"
         "66 - 70 = Marcato without overlay\r\n"
         "71 - 75 = Marcato with overlay\r\n"
         "\r\n"
         "Ne remplacer que les chiffres. Laisser cc et g.";
}

std::string percentText(float value) {
  char buffer[32];
  // "%g" keeps a whole percentage short: 50 gives "50" and 12.5 gives "12.5".
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
  return buffer;
}

void askTestMessage(app::Session& s) {
  // The answer, empty when cancelled, is only stored in pendingTestMessage here.
  s.screen.pendingTestMessage = s.view().inputBox(
      testMessagePrompt(), "Essai CinematicStudio : Tapez 176 + canal , CC, 127", "177 cc 5 g 127");
}

void silenceAndClose(app::Session& s) {
  s.midi().AllNoteOff();
  s.midi().FermerSynthe();
}

void askDump(app::Session& s) {
  auto& view = s.view();
  const long count = s.song.eventCount;
  const std::string prompt = std::to_string(count) + "\r\nLes 200 lignes suivantes sont imprimées\r\nécrire la ligne de début";
  const std::string answer = view.inputBox(prompt, "", "");
  if (answer.empty()) return;  // cancelled
  const long first = leadingNumber(answer);
  // A start outside 1..eventCount only beeps, and nothing is copied.
  if (first > count || first < 1) {
    view.beep();
    return;
  }
  view.setClipboardText(dumpLines(s, first, std::min(first + kDumpLines, count)));
}

}  // namespace

bool parseTestMessage(std::string_view text, TestMessage& out) {
  TestMessage m;
  m.status = leadingNumber(text);
  if (!numberAfter(text, "cc", m.data1) || !numberAfter(text, "g", m.data2)) return false;
  // Anything else would reach the synthesizer as a broken message.
  if (m.status < 128 || m.status > 255) return false;
  if (m.data1 < 0 || m.data1 > 127 || m.data2 < 0 || m.data2 > 127) return false;
  // out is written only when every check passed.
  out = m;
  return true;
}

std::string dumpLines(const app::Session& s, long first, long last) {
  std::string out;
  const auto& song = s.song;
  for (long i = first; i <= last; ++i) {
    // Index 0 and indices at or past events.size() are skipped, so a range past the song yields
    // fewer lines.
    if (i < 1 || i >= static_cast<long>(song.events.size())) continue;
    const auto& e = song.at(i);
    // Each line begins with CR LF, so the listing starts with a line break.
    out += "\r\n" + std::to_string(i) + "     ";
    out += std::to_string(e.staff) + "  " + e.kind + "  " + std::to_string(e.note) + "  " +
           std::to_string(e.velocity) + "  " + std::to_string(e.delayMs) + "  " + e.extras().measureLabel + "  ";
    out += e.extras().pedalMarks + "==" + e.extras().pedalAction + "  " + std::to_string(e.extras().latencyShiftMs) + "  " +
           std::to_string(e.extras().latencyLink) + "  " + percentText(e.extras().pedalPercent) + "  " + e.extras().trillMark + "  " +
           e.extras().softMark;
  }
  return out;
}

void cmdPlay_KeyDown(app::Session& s, int key, int shift) {
  // Tells Form_KeyUp that the Space press went to Play, so its release will also click Play.
  if (key == kKeySpace) s.screen.spacePressOnPlay = true;
  if (key == kKeyCtrl) s.screen.ctrlDown = true;
  if (s.keyHooks.liveCaptureKeyDown) s.keyHooks.liveCaptureKeyDown(key, shift);
}

void cmdPlay_KeyUp(app::Session& s, int& key, int shift) {
  auto& screen = s.screen;
  // Form_KeyUp sets altState to 1 on an Alt release; the next key release on Play only clears it
  // and does nothing else.
  if (screen.altState == 1) {
    screen.altState = 0;
    return;
  }
  const bool ctrl = (shift & kCtrl) != 0;
  if (key == kKeyA && ctrl && (shift & kShift) != 0) askTestMessage(s);
  if (key == kKeyShift) {
    // The first Shift release arms the flag and the second silences and closes the synthesizer;
    // any other key release in between disarms it.
    if (screen.shiftReleasedOnce) {
      screen.shiftReleasedOnce = false;
      silenceAndClose(s);
    } else {
      screen.shiftReleasedOnce = true;
    }
  } else {
    // Only two Shift releases in a row are the panic key.
    screen.shiftReleasedOnce = false;
  }
  // A Ctrl release on its own also silences and closes the synthesizer.
  if (key == kKeyCtrl) {
    s.midi().AllNoteOff();
    screen.ctrlDown = false;
    s.midi().FermerSynthe();
  }
  if (key == kKeyF12 && ctrl) {
    // The next rebuild of the pedal actions after a live capture sends
    // them earlier by the two synthesizers' latency, counted both ways.
    if (s.settings.synthLatencyMs > 0) s.app.handPedalExtraMs = 2 * s.settings.synthLatencyMs;
  } else if (s.keyHooks.liveCaptureKeyUp) {
    s.keyHooks.liveCaptureKeyUp(key, shift);
  }
  // Ctrl+Home only on the performance screen.
  if (screen.screenState == app::screen::kPerformance && key == kKeyHome && ctrl) askDump(s);
}

}  // namespace lyravo::control::keys
