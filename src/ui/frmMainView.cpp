// The View operations of the main window: what the engine asks of a
// control, by name.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "app/Session.h"
#include "ui/frmMain.h"

namespace lyravo::ui {

namespace {

// Reads engine text as UTF-8 and turns each CRLF into a single "\n", so "a\r\nb" becomes "a\nb"; a
// lone "\r" is left as it is.
QString toQt(std::string_view text) {
  QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  s.replace("\r\n", "\n");
  return s;
}

// The reverse of toQt: each "\n" becomes CRLF and the result is UTF-8, so text read back from a
// control carries the line breaks the engine wrote.
std::string fromQt(const QString& s) {
  QString t = s;
  t.replace("\n", "\r\n");
  return t.toStdString();
}

// Three engine values stand for system colours and are read from the palette passed in. Any other
// value is unpacked with red in the low byte, then green, then blue, so 0x0000FF gives pure red
// and 0xFF0000 pure blue.
QColor colorOf(unsigned value, const QPalette& system) {
  switch (value) {
    case app::kColorButtonText: return system.color(QPalette::ButtonText);
    case app::kColorWindowBackground: return system.color(QPalette::Window);
    case app::kColorButtonFace: return system.color(QPalette::Button);
    default: return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
  }
}

// Button captions of the message boxes in the language of the table.
QString buttonText(int language, QMessageBox::StandardButton b) {
  static const char* fr[] = {"OK", "Annuler", "Oui", "Non"};
  static const char* nl[] = {"OK", "Annuleren", "Ja", "Nee"};
  static const char* en[] = {"OK", "Cancel", "Yes", "No"};
  // Language 1 picks Dutch and 2 English; any other value, 0 included, falls back to French.
  const char** t = language == 1 ? nl : language == 2 ? en : fr;
  switch (b) {
    case QMessageBox::Ok: return t[0];
    case QMessageBox::Cancel: return t[1];
    case QMessageBox::Yes: return t[2];
    case QMessageBox::No: return t[3];
    // messageBox only asks for the four buttons above, so this branch is not reached from there.
    default: return {};
  }
}

// Labels show "&" as the access-key mark of the classic controls did: a
// single "&" is not drawn, "&&" draws one.
QString withoutAccessMarks(const QString& t) {
  QString out;
  out.reserve(t.size());
  // Example: "&&Save &File" gives "&Save File". A "&" at the very end has nothing after it and is
  // dropped.
  for (qsizetype i = 0; i < t.size(); ++i) {
    if (t[i] == '&') {
      if (i + 1 < t.size() && t[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += t[i];
  }
  return out;
}

// A space written before ? ! : or ; (French typography) never lets the
// mark start a line of its own when the label wraps, and "name = value"
// keeps its value on the line of its name.
QString withPunctuationKept(QString t) {
  // Example: "Tempo = 120" becomes "Tempo", a no-break space, "=", a no-break space and "120".
  t.replace(" = ", QString(QChar(0x00A0)) + '=' + QChar(0x00A0));
  // The scan starts at 1 because the mark needs a character before it, so a mark at the very start
  // is left alone. Only a plain space is turned into U+00A0.
  for (qsizetype i = 1; i < t.size(); ++i) {
    const QChar c = t[i];
    if ((c == '?' || c == '!' || c == ':' || c == ';') && t[i - 1] == ' ') t[i - 1] = QChar(0x00A0);
  }
  return t;
}

// qobject_cast gives null for a null widget or a widget of another class, so callers can try both
// helpers on the same widget and at most one matches.
QListWidget* asList(QWidget* w) { return qobject_cast<QListWidget*>(w); }
QComboBox* asCombo(QWidget* w) { return qobject_cast<QComboBox*>(w); }

}  // namespace

frmMain::Control* frmMain::find(std::string_view name) {
  auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : &it->second;
}

const frmMain::Control* frmMain::find(std::string_view name) const {
  auto it = controls_.find(name);
  return it == controls_.end() ? nullptr : &it->second;
}

QWidget* frmMain::control(std::string_view name) const {
  const Control* c = find(name);
  return c ? c->widget : nullptr;
}

// Menu titles and items share one map, filled by addMenu and addItem. The operations below try
// this map before the controls, so a menu name wins over a control of the same name.
QAction* frmMain::menuItem(std::string_view name) const {
  auto it = menus_.find(name);
  return it == menus_.end() ? nullptr : it->second;
}

// "frmMain" names the window itself; after that come the menus, then the controls. An unknown name
// is ignored.
void frmMain::setText(std::string_view name, std::string_view text) {
  const QString t = toQt(text);
  if (name == "frmMain") return setWindowTitle(t);
  if (QAction* a = menuItem(name)) return a->setText(t);
  Control* c = find(name);
  if (!c) return;
  // programmatic_ is a counter, not a flag, so a nested call that raises and lowers it leaves it
  // raised until this outer call lowers it. The signals emitted by the setters below all happen
  // while it is raised.
  ++programmatic_;
  // rawText keeps the caption exactly as given, access marks included, so text() can return it
  // unchanged even though a label shows a cleaned copy.
  c->rawText = t;
  switch (c->kind) {
    case Kind::Frame:
      static_cast<QGroupBox*>(c->widget)->setTitle(t);
      // A picture fills what the caption leaves of its frame.
      for (auto& [child, inner] : controls_) {
        if (inner.kind == Kind::Image && inner.widget->parentWidget() == c->widget) place(inner);
      }
      break;
    case Kind::Label:
      // Access marks are removed before the punctuation pass, so a "&" between a space and a mark
      // does not stop that space becoming a no-break space.
      static_cast<QLabel*>(c->widget)->setText(withPunctuationKept(withoutAccessMarks(t)));
      fitText(*c);
      break;
    // A button's widget text is not set here: only rawText is stored and fitText is called.
    case Kind::Button: fitText(*c); break;
    case Kind::Text: static_cast<QLineEdit*>(c->widget)->setText(t); break;
    case Kind::Check:
    case Kind::Option:
      static_cast<QAbstractButton*>(c->widget)->setText(t);
      fitText(*c);
      break;
    case Kind::Combo: static_cast<QComboBox*>(c->widget)->setCurrentText(t); break;
    default: break;
  }
  --programmatic_;
}

std::string frmMain::text(std::string_view name) const {
  if (name == "frmMain") return fromQt(windowTitle());
  if (QAction* a = menuItem(name)) return fromQt(a->text());
  const Control* c = find(name);
  if (!c) return {};
  switch (c->kind) {
    case Kind::Frame: return fromQt(static_cast<QGroupBox*>(c->widget)->title());
    // Labels and buttons answer with rawText rather than the string shown, so the engine reads
    // back its own "&" marks and plain spaces.
    case Kind::Label: return fromQt(c->rawText);
    case Kind::Button: return fromQt(c->rawText);
    case Kind::Text: return fromQt(static_cast<QLineEdit*>(c->widget)->text());
    case Kind::Check:
    case Kind::Option: return fromQt(static_cast<QAbstractButton*>(c->widget)->text());
    case Kind::Combo: return fromQt(static_cast<QComboBox*>(c->widget)->currentText());
    case Kind::List: {
      auto* l = asList(c->widget);
      // A list answers with the text of its current item, or an empty string when it has none.
      return l->currentItem() ? fromQt(l->currentItem()->text()) : std::string();
    }
    default: return {};
  }
}

void frmMain::setVisible(std::string_view name, bool visible) {
  if (QAction* a = menuItem(name)) return a->setVisible(visible);
  Control* c = find(name);
  if (!c) return;
  c->widget->setVisible(visible);
  // A button that comes back takes the size its row shares.
  if (visible && c->kind == Kind::Button && !c->rawText.isEmpty()) fitText(*c);
}

void frmMain::setEnabled(std::string_view name, bool enabled) {
  if (QAction* a = menuItem(name)) return a->setEnabled(enabled);
  if (QWidget* w = control(name)) w->setEnabled(enabled);
}

bool frmMain::isVisible(std::string_view name) const {
  if (QAction* a = menuItem(name)) return a->isVisible();
  QWidget* w = control(name);
  // Visible as the engine set it, even while the window itself is hidden.
  return w && !w->isHidden();
}

bool frmMain::isEnabled(std::string_view name) const {
  if (QAction* a = menuItem(name)) return a->isEnabled();
  QWidget* w = control(name);
  // Qt's isEnabled is also false when a parent widget is disabled, so a control inside a disabled
  // frame reads as disabled.
  return w && w->isEnabled();
}

void frmMain::setForeColor(std::string_view name, unsigned rgb) {
  QWidget* w = control(name);
  if (!w) return;
  // The colour is resolved against the application palette, not the widget's own, so the three
  // system values follow the desktop colours.
  const QColor c = colorOf(rgb, QApplication::palette());
  if (auto* box = qobject_cast<QGroupBox*>(w)) {
    // A frame's colour is its caption's: a palette would pass it on to every
    // control inside that has no colour of its own (a dialogue's red title
    // made all its explanations and buttons red, some and not others).
    box->setStyleSheet(QStringLiteral("QGroupBox#%1::title { color: %2; }").arg(box->objectName(), c.name()));
    return;
  }
  // Only the enabled look takes the colour: a disabled button must still
  // look disabled.
  QPalette p = w->palette();
  // WindowText covers labels, ButtonText covers buttons, and Text covers edit fields and lists;
  // the Disabled group is left as it was.
  for (const auto group : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(group, QPalette::WindowText, c);
    p.setColor(group, QPalette::ButtonText, c);
    p.setColor(group, QPalette::Text, c);
  }
  w->setPalette(p);
}

void frmMain::setBackColor(std::string_view name, unsigned rgb) {
  QWidget* w = control(name);
  if (!w) return;
  QPalette p = w->palette();
  const QColor c = colorOf(rgb, QApplication::palette());
  // The three roles cover windows and labels, buttons, and the entry area of edits and lists.
  // autoFillBackground makes the widget paint its Window role; without it a label would stay
  // transparent.
  p.setColor(QPalette::Window, c);
  p.setColor(QPalette::Button, c);
  p.setColor(QPalette::Base, c);
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

void frmMain::setChecked(std::string_view name, bool checked) {
  ++programmatic_;
  if (QAction* a = menuItem(name)) {
    // A menu item is made checkable the first time it is used here, so the engine can tick an item
    // that was not created checkable.
    a->setCheckable(true);
    a->setChecked(checked);
  } else if (auto* b = qobject_cast<QAbstractButton*>(control(name))) {
    b->setChecked(checked);
  }
  --programmatic_;
}

bool frmMain::isChecked(std::string_view name) const {
  if (QAction* a = menuItem(name)) return a->isChecked();
  auto* b = qobject_cast<QAbstractButton*>(control(name));
  return b && b->isChecked();
}

void frmMain::setGeometry(std::string_view name, int left, int top, int width, int height) {
  Control* c = find(name);
  if (!c) return;
  // The four values are kept on the Control before place() applies them. A later place() of the
  // same control, such as the one setText runs for an Image inside a retitled frame, reuses them.
  c->left = left;
  c->top = top;
  c->width = width;
  c->height = height;
  place(*c);
}

void frmMain::setFocus(std::string_view name) {
  if (QWidget* w = control(name)) w->setFocus(Qt::OtherFocusReason);
}

void frmMain::setDefaultButton(std::string_view name) {
  // The previous default, found by its stored name, is cleared first, so at most one push button
  // is the default. An unknown or empty name finds no widget.
  if (auto* old = qobject_cast<QPushButton*>(control(defaultButton_))) old->setDefault(false);
  defaultButton_ = std::string(name);
  if (auto* b = qobject_cast<QPushButton*>(control(name))) b->setDefault(true);
}

// Only the name is recorded; nothing is done to the button here.
void frmMain::setCancelButton(std::string_view name) { cancelButton_ = std::string(name); }

void frmMain::setFontSize(std::string_view name, double points) {
  if (Control* c = find(name)) {
    // The size is stored on the Control so that applyFont builds the font from all the stored
    // parts together (size, bold, family). Kinds for which fitsItsText holds are then refitted to
    // the new text size.
    c->fontPoints = points;
    applyFont(*c);
    if (fitsItsText(c->kind)) fitText(*c);
  }
}

void frmMain::setFontBold(std::string_view name, bool bold) {
  if (Control* c = find(name)) {
    c->bold = bold;
    applyFont(*c);
    if (fitsItsText(c->kind)) fitText(*c);
  }
}

void frmMain::setAlignment(std::string_view name, app::Align align) {
  auto* l = qobject_cast<QLabel*>(control(name));
  if (!l) return;
  const Qt::Alignment h = align == app::Align::Left     ? Qt::AlignLeft
                          : align == app::Align::Center ? Qt::AlignHCenter
                                                        : Qt::AlignRight;
  // Any value other than Left or Center aligns right, and the label's vertical alignment bits are
  // kept as they were.
  l->setAlignment(h | (l->alignment() & Qt::AlignVertical_Mask));
}

void frmMain::setFontName(std::string_view name, std::string_view family) {
  if (Control* c = find(name)) {
    c->family = toQt(family);
    applyFont(*c);
    if (fitsItsText(c->kind)) fitText(*c);
  }
}

std::string frmMain::fontName(std::string_view name) const {
  const QWidget* w = control(name);
  return w ? w->font().family().toStdString() : std::string();
}

bool frmMain::fontAvailable(std::string_view family) const {
  // The family is compared against every installed family, ignoring case.
  return QFontDatabase::families().contains(toQt(family), Qt::CaseInsensitive);
}

void frmMain::setRange(std::string_view name, int min, int max) {
  ++programmatic_;
  // Only sliders take a range. QSlider clamps its value into the new range, which can emit
  // valueChanged while programmatic_ is raised.
  if (auto* s = qobject_cast<QSlider*>(control(name))) s->setRange(min, max);
  --programmatic_;
}

void frmMain::setValue(std::string_view name, int value) {
  ++programmatic_;
  if (auto* s = qobject_cast<QSlider*>(control(name))) s->setValue(value);
  --programmatic_;
}

int frmMain::value(std::string_view name) const {
  auto* s = qobject_cast<QSlider*>(control(name));
  // An unknown name, or any control that is not a slider, reads as 0.
  return s ? s->value() : 0;
}

bool frmMain::loadPicture(std::string_view name, const std::string& path) {
  Control* c = find(name);
  // A picture drawn by its own widget (the keyboards) takes no file.
  auto* label = c && c->kind == Kind::Image ? qobject_cast<QLabel*>(c->widget) : nullptr;
  if (!label) return false;
  QPixmap pixmap;
  // A file that fails to load returns false and leaves both the old pixmap and c->picture as they
  // were.
  if (!pixmap.load(QString::fromStdString(path))) return false;
  label->setPixmap(pixmap);
  c->picture = path;
  return true;
}

void frmMain::clearPicture(std::string_view name) {
  Control* c = find(name);
  auto* label = c && c->kind == Kind::Image ? qobject_cast<QLabel*>(c->widget) : nullptr;
  if (!label) return;
  label->clear();
  c->picture.clear();
}

void frmMain::clearList(std::string_view name) {
  ++programmatic_;
  QWidget* w = control(name);
  if (auto* l = asList(w)) l->clear();
  if (auto* b = asCombo(w)) b->clear();
  --programmatic_;
}

void frmMain::addListItem(std::string_view name, std::string_view item) {
  ++programmatic_;
  QWidget* w = control(name);
  if (auto* l = asList(w)) {
    const QString text = toQt(item);
    l->addItem(text);
    // find cannot fail here, because control(name) has just found the widget. Only list items go
    // to noteListItem; combo items do not.
    noteListItem(*find(name), text);
  }
  if (auto* b = asCombo(w)) b->addItem(toQt(item));
  --programmatic_;
}

void frmMain::removeListItem(std::string_view name, int index) {
  ++programmatic_;
  QWidget* w = control(name);
  // takeItem hands the item to the caller, hence the delete. An index out of range is ignored for
  // both kinds.
  if (auto* l = asList(w); l && index >= 0 && index < l->count()) delete l->takeItem(index);
  if (auto* b = asCombo(w); b && index >= 0 && index < b->count()) b->removeItem(index);
  --programmatic_;
}

int frmMain::listCount(std::string_view name) const {
  QWidget* w = control(name);
  if (auto* l = asList(w)) return l->count();
  if (auto* b = asCombo(w)) return b->count();
  return 0;
}

std::string frmMain::listItem(std::string_view name, int index) const {
  QWidget* w = control(name);
  if (auto* l = asList(w); l && index >= 0 && index < l->count()) return fromQt(l->item(index)->text());
  if (auto* b = asCombo(w); b && index >= 0 && index < b->count()) return fromQt(b->itemText(index));
  return {};
}

int frmMain::listIndex(std::string_view name) const {
  QWidget* w = control(name);
  // A list can keep a current item with nothing selected, and that reports -1, as does a list with
  // no current item. A combo reports its currentIndex, which is -1 when it is empty.
  if (auto* l = asList(w)) return l->currentItem() && l->currentItem()->isSelected() ? l->currentRow() : -1;
  if (auto* b = asCombo(w)) return b->currentIndex();
  return -1;
}

void frmMain::setListIndex(std::string_view name, int index) {
  ++programmatic_;
  QWidget* w = control(name);
  if (auto* l = asList(w)) {
    // Any index outside 0..count-1, -1 included, leaves the list with neither a current row nor a
    // selection. A combo gets the index as given.
    if (index < 0 || index >= l->count()) {
      l->setCurrentRow(-1);
      l->clearSelection();
    } else {
      l->setCurrentRow(index);
    }
  }
  if (auto* b = asCombo(w)) b->setCurrentIndex(index);
  --programmatic_;
}

void frmMain::setListTopIndex(std::string_view name, int index) {
  if (auto* l = asList(control(name)); l && index >= 0 && index < l->count()) {
    l->scrollToItem(l->item(index), QAbstractItemView::PositionAtTop);
  }
}

int frmMain::listTopIndex(std::string_view name) const {
  auto* l = asList(control(name));
  if (!l || l->count() == 0) return 0;
  // The item under viewport point (2, 2) is the top visible row. When there is no item at that
  // point, 0 is reported.
  QListWidgetItem* top = l->itemAt(QPoint(2, 2));
  return top ? l->row(top) : 0;
}

app::Answer frmMain::messageBox(std::string_view text, std::string_view title, app::Buttons buttons) {
  // When messageBoxHook is set, it answers in place of a dialog and nothing is shown.
  if (messageBoxHook) return messageBoxHook(Box{std::string(text), std::string(title), buttons});
  QMessageBox box(this);
  box.setWindowTitle(toQt(title));
  box.setText(toQt(text));
  QMessageBox::StandardButtons set;
  // Ok is both the default and the escape button unless the case below picks others. Escape then
  // answers Cancel for OkCancel and YesNoCancel, and No for YesNo.
  QMessageBox::StandardButton def = QMessageBox::Ok, esc = QMessageBox::Ok;
  switch (buttons) {
    case app::Buttons::Ok: set = QMessageBox::Ok; break;
    case app::Buttons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel, esc = QMessageBox::Cancel; break;
    case app::Buttons::YesNo: set = QMessageBox::Yes | QMessageBox::No, def = QMessageBox::Yes, esc = QMessageBox::No; break;
    case app::Buttons::YesNoCancel:
      set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, def = QMessageBox::Yes,
      esc = QMessageBox::Cancel;
      break;
  }
  box.setStandardButtons(set);
  // Without a session, language 0 is used, so the captions are French.
  const int language = session_ ? session_->messages.language : 0;
  for (auto b : {QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::No}) {
    if (QAbstractButton* button = box.button(b)) button->setText(buttonText(language, b));
  }
  box.setDefaultButton(def);
  box.setEscapeButton(esc);
  // Escape, and closing the box, return the escape button set above. Any result not listed here
  // maps to Answer::Ok.
  switch (box.exec()) {
    case QMessageBox::Cancel: return app::Answer::Cancel;
    case QMessageBox::Yes: return app::Answer::Yes;
    case QMessageBox::No: return app::Answer::No;
    default: return app::Answer::Ok;
  }
}

std::string frmMain::inputBox(std::string_view prompt, std::string_view title, std::string_view initial) {
  // When inputBoxHook is set, it answers instead of the dialog. The typed answer goes back as
  // UTF-8 with no CRLF conversion, unlike fromQt.
  if (inputBoxHook) return inputBoxHook(std::string(prompt), std::string(title), std::string(initial));
  bool ok = false;
  QString answer = QInputDialog::getText(this, toQt(title), toQt(prompt), QLineEdit::Normal, toQt(initial), &ok);
  // Cancel answers an empty text, as the classic input box does.
  return ok ? answer.toStdString() : std::string();
}

void frmMain::beep() { QApplication::beep(); }

void frmMain::setClipboardText(std::string_view text) {
  // The text goes to the clipboard with its line breaks unchanged, unlike toQt.
  QApplication::clipboard()->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

// Pending events, input included, are handled before this returns, so event handlers can run in
// the middle of the engine's call.
void frmMain::processEvents() { QCoreApplication::processEvents(); }

void frmMain::closeWindow() { close(); }

}  // namespace lyravo::ui
