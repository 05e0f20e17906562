/*
 * Builds the text that dump and play print when a song fails to open, and checks a --verse value
 * before the score is imported.
 */
#include "LoadFailure.h"

#include "app/Session.h"
#include "song/MusicXml.h"

namespace lyravo::tool {

namespace {
constexpr int kMsgSongInvalid = 74;  // "Chanson introuvable ou invalide"
}  // namespace

std::string loadFailureText(app::Session& session, const song::LoadResult& result) {
  std::string text = result.message.empty() ? session.messages(kMsgSongInvalid) : result.message;
  // When neither the load's message nor message 74 has any text, the bare reason is the whole
  // text.
  if (text.empty()) return result.reason;
  if (result.readError == song::SongReadError::Unreadable && !result.reason.empty()) {
    text += " (" + result.reason + ")";
  }
  return text;
}

bool parseVerse(const std::string& text, int& verse) {
  // At most four digits keeps std::stoi within int; "0" and anything past song::kMostVerses fail
  // below, leaving verse unchanged.
  if (text.empty() || text.size() > 4) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  const int v = std::stoi(text);
  if (v < 1 || v > song::kMostVerses) return false;
  verse = v;
  return true;
}

}  // namespace lyravo::tool
