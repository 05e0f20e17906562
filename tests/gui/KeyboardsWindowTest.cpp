// The drawn keyboards in the program as main() assembles it: the menu shows
// the picture in the lower part of the window, a mouse click on a drawn key
// with Ctrl held on Play sounds that key, and keys lit by the MIDI output are
// painted by the window's next refresh, not by the send.
#include <gtest/gtest.h>

#include <QTest>

#include "ProgramRig.h"
#include "control/keyboard/Keyboards.h"
#include "control/song/LoadPipeline.h"
#include "ui/KeyboardsPicture.h"

namespace lyravo::test {
namespace {

namespace kb = control::keyboard;

class KeyboardsWindow : public ::testing::Test, protected ProgramRig {
 protected:
  KeyboardsWindow() {
    start();
    const auto r = song::loadSongFile(session, std::string(LYRAVO_DATA_DIR) + "/songs/Frere Jacques.q@n");
    EXPECT_TRUE(r.ok()) << r.reason;
    program.window.resize(1200, 830);
    program.window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&program.window));
    session.events.raise("mnuAfficherClaviers", app::ControlEvent::Click);
    QApplication::processEvents();
    picture = qobject_cast<ui::KeyboardsPicture*>(program.window.control(kb::kPicture));
  }
  // The pixel of the middle of a key, in the picture.
  QPoint middleOf(int keyboard, long key) const {
    const kb::Rect r = kb::keyRect(keyboard, key);
    const double sx = picture->width() / static_cast<double>(kb::kPictureWidth);
    const double sy = picture->height() / static_cast<double>(kb::kPictureHeight);
    return QPoint(static_cast<int>((r.left + r.width / 2 - kb::kPictureLeft) * sx),
                  static_cast<int>((r.top + r.height / 2 - kb::kPictureTop) * sy));
  }
  ui::KeyboardsPicture* picture = nullptr;
};

TEST_F(KeyboardsWindow, AClickOnTheDrawnKeyWithCtrlHeldOnPlaySoundsIt) {
  ASSERT_NE(picture, nullptr);
  ASSERT_TRUE(picture->isVisible());
  session.screen.ctrlDown = true;  // Ctrl went down on Play
  devices.clearSent();
  QTest::mouseClick(picture, Qt::LeftButton, Qt::ControlModifier, middleOf(1, 24));
  QTest::mouseClick(picture, Qt::LeftButton, Qt::ControlModifier, middleOf(2, -24));
  std::vector<std::tuple<int, int, int>> notes;
  for (const auto& m : devices.sent()) {
    if ((m.status & 0xF0) == 0x90) notes.emplace_back(m.status, m.data1, m.data2);
  }
  EXPECT_EQ(notes, (std::vector<std::tuple<int, int, int>>{{0x90, 60, 50}, {0x91, 61, 50}}));
}

TEST_F(KeyboardsWindow, LitKeysArePaintedAtTheNextRefreshNotBySending) {
  ASSERT_NE(picture, nullptr);
  QTest::qWait(100);
  const auto before = picture->paints();
  for (int note = 40; note < 80; ++note) {
    long s = 0x90, n = note, v = 80;
    session.midi().EnvoyerMidi(s, n, v);
  }
  EXPECT_EQ(picture->paints(), before);  // forty keys lit, nothing painted yet
  EXPECT_TRUE(program.keyboards.lights().lit(1, song::CalculerNoteClaviers(60)));
  QTest::qWait(200);
  EXPECT_GT(picture->paints(), before);
  EXPECT_LE(picture->paints(), before + 2);  // the burst cost one paint
}

}  // namespace
}  // namespace lyravo::test
