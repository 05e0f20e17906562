#pragma once
// The small window where the musician picks the MIDI input that acts as the
// pedal and what on it presses: a controller (64, the sustain pedal, by
// default) or any note. Its texts come from the message table.
#include <QDialog>
#include <string>
#include <vector>

#include "app/AppSettings.h"

class QComboBox;
class QRadioButton;
class QSpinBox;

namespace lyravo::i18n {
class MessageTable;
}

namespace lyravo::ui {

class MidiPedalDialog : public QDialog {
  Q_OBJECT
 public:
  MidiPedalDialog(const i18n::MessageTable& messages, const std::vector<std::string>& ports,
                  const app::MidiPedalChoice& current, QWidget* parent = nullptr);

  // What the musician chose (port empty: no MIDI pedal).
  app::MidiPedalChoice choice() const;

  QComboBox* portList() const { return ports_; }
  QRadioButton* controllerOption() const { return controller_; }
  QRadioButton* anyNoteOption() const { return anyNote_; }
  QSpinBox* controllerNumber() const { return number_; }

 private:
  QComboBox* ports_ = nullptr;
  QRadioButton* controller_ = nullptr;
  QRadioButton* anyNote_ = nullptr;
  QSpinBox* number_ = nullptr;
};

}  // namespace lyravo::ui
