#pragma once
// The picture of the two drawn keyboards. It paints from the key colours the
// MIDI output leaves (control/keyboard/KeyLights), never from inside the
// play tick: while shown, it looks once per screen refresh whether a key
// changed and then asks for one repaint, so a burst of notes costs at most
// one paint per refresh and the tick never waits for drawing.
#include <QTimer>
#include <QWidget>
#include <cstdint>

namespace lyravo::control::keyboard {
class KeyLights;
}

namespace lyravo::ui {

class KeyboardsPicture : public QWidget {
  Q_OBJECT
 public:
  KeyboardsPicture(const control::keyboard::KeyLights& lights, QWidget* parent);

  // Paints done so far (for the benchmark's figures).
  std::uint64_t paints() const { return paints_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void poll();
  const control::keyboard::KeyLights& lights_;
  QTimer refresh_;
  std::uint64_t painted_ = ~std::uint64_t{0};
  std::uint64_t paints_ = 0;
};

}  // namespace lyravo::ui
