#pragma once
// What the score display of a running program shows, read from its window:
// the band label in each half, the half whose bar is red, and a picture of
// the window when LYRAVO_SCORE_SHOTS names a folder to keep it in.
#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/gui/Program.h"
#include "ui/score/ScoreArea.h"

namespace lyravo::test {

// The band label a half shows, found from the top of its strip: "-" for an
// empty half, "?" for a strip that is no band of the description.
inline std::string bandIn(app::Program& program, bool lower) {
  const auto& strip = qobject_cast<ui::ScoreArea*>(program.window.control("Picture4"))->half(lower);
  if (!strip) return "-";
  for (const auto& band : program.score.description().bands) {
    if (std::abs(band.top - strip->top) < 1e-6) return band.label;
  }
  return "?";
}

// "upper" or "lower": the half the red bar marks as the one being played.
inline std::string redBar(app::Program& program) {
  const QColor upper = program.window.control("lblMontreHaut")->palette().color(QPalette::Window);
  return upper == QColor(Qt::red) ? "upper" : "lower";
}

// Both halves and the red bar, e.g. "1/5 red upper".
inline std::string scoreState(app::Program& program) {
  return bandIn(program, false) + "/" + bandIn(program, true) + " red " + redBar(program);
}

inline void scoreShot(app::Program& program, const char* name) {
  if (const char* folder = std::getenv("LYRAVO_SCORE_SHOTS")) {
    QApplication::processEvents();
    program.window.grab().save(QString(folder) + "/" + name + ".png");
  }
}

}  // namespace lyravo::test
