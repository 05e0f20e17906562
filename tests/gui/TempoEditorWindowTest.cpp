// The tempo editor in the real program: opened from the tempo panel on a
// demo song, a ritardando typed with the keys, and the song played through
// it on the virtual clock: the notes the devices receive slow down as the
// graph says.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <string>
#include <vector>

#include "ProgramRig.h"
#include "control/song/LoadPipeline.h"
#include "control/tempo/TempoSteps.h"
#include "support/SentMessages.h"
#include "ui/DrawingArea.h"

namespace lyravo::test {
namespace {

namespace steps = control::tempo::steps;

class TempoEditorWindow : public ::testing::Test, protected ProgramRig {
 protected:
  TempoEditorWindow() {
    start();
    session.screen.screenState = 4;  // the song is chosen from the lists
    const auto r = song::loadSongFile(session, std::string(LYRAVO_DATA_DIR) + "/songs/Frere Jacques.q@n");
    EXPECT_TRUE(r.ok()) << r.reason;
    boxes.clear();
    program.window.show();
    program.window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&program.window));
  }
  ~TempoEditorWindow() override {
    if (session.screen.isPlaying) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    program.window.hide();
  }
  QWidget* control(const char* name) const { return program.window.control(name); }
  void press(Qt::Key key, int times = 1) {
    for (int i = 0; i < times; ++i) QTest::keyClick(QApplication::focusWidget(), key);
  }
  void typeKeys(const char* text) { QTest::keyClicks(QApplication::focusWidget(), text); }
};

TEST_F(TempoEditorWindow, ARitardandoTypedInTheEditorSlowsTheNotesDown) {
  QTest::mouseClick(control("cmdTempo"), Qt::LeftButton);
  ASSERT_EQ(session.screen.screenState, app::screen::kTempoChoice);
  QTest::mouseClick(control("optAccpt"), Qt::LeftButton);
  QTest::mouseClick(control("cmdOK"), Qt::LeftButton);
  ASSERT_EQ(session.screen.screenState, app::screen::kTempoEditor);
  ASSERT_TRUE(program.window.drawingArea()->isVisible()) << "the graph is drawn";
  ASSERT_EQ(QApplication::focusWidget(), control("txtTempoZone"));
  auto& song = session.song;

  // A mark of 120 two steps in, a mark of 40 ten steps later, and F4 on the
  // first: a ritardando between them.
  press(Qt::Key_Right, 2);
  const long a = song.currentLine;
  typeKeys("120");
  EXPECT_EQ(program.window.text("txtTempoZone"), "120") << "the digits land in the entry box";
  press(Qt::Key_Return);
  press(Qt::Key_Right, 10);
  const long b = song.currentLine;
  typeKeys("40");
  press(Qt::Key_Return);
  press(Qt::Key_Left, 10);
  ASSERT_EQ(song.currentLine, a);
  press(Qt::Key_F4);
  ASSERT_EQ(song.at(a).localTempo, 120);
  ASSERT_EQ(song.at(b).localTempo, 40);
  std::vector<long> rampDelays;
  for (long i = a; i < b; ++i) {
    if (steps::isStep(song, i)) rampDelays.push_back(song.at(i).delayMs);
  }
  ASSERT_EQ(rampDelays.size(), 10u);
  EXPECT_TRUE(session.settings.songSettingsDirty);

  // Play from the start of the phrase through the ritardando.
  press(Qt::Key_Space);
  ASSERT_TRUE(session.screen.isPlaying);
  EXPECT_EQ(program.window.text("txtTempoZone"), "") << "the space never stays in the entry box";
  long total = 0;
  for (long i = 1; i <= b; ++i) total += song.at(i).delayMs;
  clock.advance(total + 2000);
  press(Qt::Key_Space);
  ASSERT_FALSE(session.screen.isPlaying);

  // The times at which the devices received notes: one per step.
  std::vector<long> times;
  for (const auto& m : noteOnsOf(devices)) {
    if (times.empty() || m.timeMs != times.back()) times.push_back(m.timeMs);
  }
  // The steps of the ramp, in the order they sounded: each one longer than
  // the one before, as the ramp's delays say.
  std::vector<long> heard;
  long previous = -1;
  long stepsBeforeA = 0;
  for (long i = session.song.sectionStartOr0(2); i < a; ++i) stepsBeforeA += steps::isStep(song, i) ? 1 : 0;
  ASSERT_GT(times.size(), static_cast<std::size_t>(stepsBeforeA + 11));
  for (long k = stepsBeforeA; k <= stepsBeforeA + 10; ++k) {
    if (previous >= 0) heard.push_back(times[static_cast<std::size_t>(k)] - previous);
    previous = times[static_cast<std::size_t>(k)];
  }
  ASSERT_EQ(heard.size(), rampDelays.size());
  for (std::size_t k = 0; k < heard.size(); ++k) {
    EXPECT_NEAR(heard[k], rampDelays[k], 8) << "step " << k << " of the ritardando";
    if (k > 0) {
      EXPECT_GT(heard[k], heard[k - 1]) << "step " << k << " is slower than the one before";
    }
  }
  EXPECT_GT(heard.back(), 2 * heard.front()) << "from 120 towards 40";

  if (const char* folder = std::getenv("LYRAVO_SCREENSHOT_DIR")) {
    program.window.grab().save(QString::fromUtf8(folder) + "/tempo-editor.png");
  }

  QTest::mouseClick(control("cmdLong"), Qt::LeftButton);
  EXPECT_EQ(session.screen.screenState, app::screen::kPerformance);
  EXPECT_FALSE(program.window.drawingArea()->isVisible());
  EXPECT_EQ(song.at(a).localTempo, 120) << "the marks stay with the song";
}


// The legend right of the graph at the screen sizes musicians have: no text
// reaches the window's right edge, the review legend of ritardando marks
// (the longest lines) included.
TEST_F(TempoEditorWindow, TheLegendStaysInsideTheWindowAtCommonScreenSizes) {
  QTest::mouseClick(control("cmdTempo"), Qt::LeftButton);
  QTest::mouseClick(control("optAccpt"), Qt::LeftButton);
  QTest::mouseClick(control("cmdOK"), Qt::LeftButton);
  ASSERT_EQ(session.screen.screenState, app::screen::kTempoEditor);
  press(Qt::Key_Space);
  clock.advance(1500);
  press(Qt::Key_R);
  clock.advance(500);
  press(Qt::Key_Space);
  ASSERT_EQ(session.screen.screenState, app::screen::kTempoEditor);
  ASSERT_FALSE(session.screen.isPlaying);

  struct Size {
    int width, height;
  };
  for (const Size size : {Size{1024, 768}, Size{1280, 800}}) {
    program.window.resize(size.width, size.height);
    QApplication::processEvents();
    ui::DrawingArea* sheet = program.window.drawingArea();
    ASSERT_TRUE(sheet->isVisible());
    const QImage image = sheet->grab().toImage();
    if (const char* folder = std::getenv("LYRAVO_SCREENSHOT_DIR")) {
      image.save(QString::fromUtf8(folder) + QString("/tempo-legend-%1.png").arg(size.width));
    }
    const QRgb paper = QColor(Qt::white).rgb();
    int inked = 0;
    for (int x = image.width() - 2; x < image.width(); ++x) {
      for (int y = 0; y < image.height(); ++y) inked += image.pixel(x, y) != paper ? 1 : 0;
    }
    EXPECT_EQ(inked, 0) << "text at the right edge at " << size.width << " x " << size.height;
    // The legend is there: its texts are drawn in the column right of the graph.
    int legend = 0;
    for (int x = image.width() * 10100 / 12000; x < image.width() - 2; ++x) {
      for (int y = image.height() * 6950 / 8295; y < image.height() * 7300 / 8295; ++y) {
        legend += image.pixel(x, y) != paper ? 1 : 0;
      }
    }
    EXPECT_GT(legend, 100) << "the legend at " << size.width << " x " << size.height;
  }
}

}  // namespace
}  // namespace lyravo::test
