#pragma once
// The picture of the song's words (app/Lyrics.h): the line sung in large
// type, its current syllable in red and underlined, the next line smaller
// below it. Like the keyboards, it looks once per screen refresh whether
// the words changed and repaints only then.
#include <QTimer>
#include <QWidget>
#include <cstdint>

namespace lyravo::app {
struct LyricsPanel;
}

namespace lyravo::ui {

class LyricsPicture : public QWidget {
  Q_OBJECT
 public:
  LyricsPicture(const app::LyricsPanel& panel, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  const app::LyricsPanel& panel_;
  QTimer refresh_;
  std::uint64_t painted_ = ~std::uint64_t{0};
};

}  // namespace lyravo::ui
