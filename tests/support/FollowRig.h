#pragma once
// A demo song opened as the program opens it, in a headless session, and
// the score the follower plays from it: the melody the soloist plays and the
// accompaniment that follows.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "control/song/LoadPipeline.h"
#include "playback/follow/FollowScore.h"
#include "support/RecordingView.h"
#include "support/SessionRig.h"

namespace lyravo::test {

class FollowRig : public SessionRig<RecordingView> {
 public:
  // `name` is a song of data/songs; `edit` changes the song before its
  // score is taken.
  playback::follow::FollowScore load(const std::string& name, const std::function<void(song::Song&)>& edit = {}) {
    session.screen.screenState = app::screen::kSongLists;
    const auto r = song::loadSongFile(session, std::string(LYRAVO_DATA_DIR) + "/songs/" + name);
    EXPECT_TRUE(r.ok()) << name;
    if (edit) edit(session.song);
    return playback::follow::followScoreOf(session.song);
  }
};

}  // namespace lyravo::test
