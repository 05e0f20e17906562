#include "LoadFailure.h"

#include "app/Session.h"

namespace lyravo::tool {

namespace {
constexpr int kMsgSongInvalid = 74;  // "Chanson introuvable ou invalide"
}  // namespace

std::string loadFailureText(app::Session& session, const song::LoadResult& result) {
  std::string text = result.message.empty() ? session.messages(kMsgSongInvalid) : result.message;
  if (text.empty()) return result.reason;
  if (result.readError == song::SongReadError::Unreadable && !result.reason.empty()) {
    text += " (" + result.reason + ")";
  }
  return text;
}

}  // namespace lyravo::tool
