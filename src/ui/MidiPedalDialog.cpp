/*
 * Builds the pedal dialog from the message table, the names of the MIDI inputs and the current
 * choice, and reads the edited choice back. The constructor fills a port combo box whose first
 * entry stands for no port, then sets the two radio buttons and the controller spin box from the
 * current choice. choice() reads the selected entry's data, the any-note option and the spin box's
 * number, whichever option is checked. The number can be edited only while the controller option
 * is checked.
 */
#include "ui/MidiPedalDialog.h"

#include "i18n/SharedMessages.h"
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <QVBoxLayout>
#include "control/keys/MidiPedal.h"
#include "i18n/MessageTable.h"

namespace lyravo::ui {

namespace {
using i18n::kMsgMidiPedalTitle;
constexpr int kMsgInput = 960;       // "Entrée MIDI :"
constexpr int kMsgNone = 961;        // "Aucune"
constexpr int kMsgController = 962;  // "Contrôleur (enfoncé à partir de 64) :"
constexpr int kMsgAnyNote = 963;     // "N'importe quelle note"
constexpr int kMsgCancel = 955;      // "Annuler"
constexpr int kLastController = 127;

QString q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

MidiPedalDialog::MidiPedalDialog(const i18n::MessageTable& m, const std::vector<std::string>& ports,
                                 const app::MidiPedalChoice& current, QWidget* parent)
    : QDialog(parent) {
  setObjectName("frmPedaleMidi");
  setWindowTitle(q(m(kMsgMidiPedalTitle)));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  layout->addLayout(form);

  ports_ = new QComboBox(this);
  ports_->setObjectName("cboPedalPort");
  // The "none" entry carries an empty string as its data, which is what choice() then returns as
  // the port.
  ports_->addItem(q(m(kMsgNone)), QString());
  int selected = 0;
  for (const std::string& name : ports) {
    ports_->addItem(q(name), q(name));
    // Only the first name that samePort matches is selected; later matches stay in the list
    // unselected.
    if (selected == 0 && control::keys::samePort(name, current.port)) selected = ports_->count() - 1;
  }
  // A chosen port that is unplugged now stays the choice.
  if (selected == 0 && !current.port.empty()) {
    ports_->addItem(q(current.port), q(current.port));
    selected = ports_->count() - 1;
  }
  ports_->setCurrentIndex(selected);
  form->addRow(q(m(kMsgInput)), ports_);

  auto* row = new QHBoxLayout;
  controller_ = new QRadioButton(q(m(kMsgController)), this);
  controller_->setObjectName("optPedalController");
  number_ = new QSpinBox(this);
  number_->setObjectName("txtPedalController");
  number_->setRange(0, kLastController);
  // The spin box clamps a stored number outside 0..127, and choice() then returns the clamped
  // number.
  number_->setValue(current.controller);
  row->addWidget(controller_);
  row->addWidget(number_);
  layout->addLayout(row);
  anyNote_ = new QRadioButton(q(m(kMsgAnyNote)), this);
  anyNote_->setObjectName("optPedalAnyNote");
  layout->addWidget(anyNote_);
  (current.anyNote ? anyNote_ : controller_)->setChecked(true);
  number_->setEnabled(!current.anyNote);
  // toggled fires on unchecking too, so checking "any note", which unchecks the controller option,
  // disables the number.
  connect(controller_, &QRadioButton::toggled, number_, &QSpinBox::setEnabled);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Cancel)->setText(q(m(kMsgCancel)));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
}

app::MidiPedalChoice MidiPedalDialog::choice() const {
  app::MidiPedalChoice c;
  // The entry's data holds the port name, not its shown text.
  c.port = ports_->currentData().toString().toStdString();
  c.anyNote = anyNote_->isChecked();
  c.controller = number_->value();
  return c;
}

}  // namespace lyravo::ui
