#include "app/Lyrics.h"

#include "app/ScreenState.h"
#include "app/Session.h"
#include "playback/Scheduler.h"
#include "song/MidiParts.h"
#include "song/Song.h"

namespace lyravo::app {

namespace {

// Where the picture lies on the window's logical grid: inside the dialogue
// frame, over the photo it replaces.
constexpr int kLyricsLeft = 6000;
constexpr int kLyricsTop = 2250;
constexpr int kLyricsWidth = 5800;
constexpr int kLyricsHeight = 5050;
// The frame the photo and the words lie in.
constexpr std::string_view kLyricsFrame = "Frame1";

std::string lineText(const song::Song& song, int line) {
  if (line < 1 || line > static_cast<int>(song.lyrics.size())) return {};
  return song.lyrics[static_cast<std::size_t>(line - 1)].text();
}

}  // namespace

LyricsShown lyricsAt(const song::Song& song, long line) {
  LyricsShown out;
  if (song.lyrics.empty()) return out;
  const song::LyricPlace at = song::lyricAt(song, line);
  if (at.line < 1) {
    out.after = lineText(song, 1);
    out.next = lineText(song, 2);
    return out;
  }
  const auto& syllables = song.lyrics[static_cast<std::size_t>(at.line - 1)].syllables;
  for (int i = 1; i <= static_cast<int>(syllables.size()); ++i) {
    const std::string& s = syllables[static_cast<std::size_t>(i - 1)];
    if (i < at.syllable) out.before += s;
    else if (i == at.syllable) out.syllable = s;
    else out.after += s;
  }
  out.next = lineText(song, at.line + 1);
  return out;
}

void showLyrics(Session& s) {
  LyricsPanel& panel = s.shell.lyrics;
  // A song without words costs nothing at every note.
  if (s.song.lyrics.empty() && !panel.onScreen) return;
  View& v = s.view();
  const bool scoreShown = s.scheduler().hooks.scoreShown && s.scheduler().hooks.scoreShown();
  const bool room = s.screen.screenState == screen::kPerformance && !s.shell.keyboards.keyboardsShown && !scoreShown;
  if (s.song.lyrics.empty() || !room) {
    if (v.isVisible(kLyricsPicture)) v.setVisible(kLyricsPicture, false);
    panel.onScreen = false;
    return;
  }
  LyricsShown now = lyricsAt(s.song, s.song.currentLine);
  if (!(now == panel.shown)) {
    panel.shown = std::move(now);
    ++panel.changes;
  }
  if (!v.isVisible(kLyricsPicture)) {
    v.setGeometry(kLyricsPicture, kLyricsLeft, kLyricsTop, kLyricsWidth, kLyricsHeight);
    v.setVisible(kLyricsPicture, true);
  }
  // The frame is captioned with the song sung, not the photo the words cover.
  if (v.text(kLyricsFrame) != s.song.title) v.setText(kLyricsFrame, s.song.title);
  panel.onScreen = true;
}

}  // namespace lyravo::app
