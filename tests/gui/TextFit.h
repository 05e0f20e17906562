#pragma once
// The fit check the window tests share: every text a screen shows can be
// read whole in its control, and none is written over another control.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTextLayout>
#include <QWidget>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ui/DrawingArea.h"

namespace lyravo::test {

// The lines a word-wrapped label breaks its text into at its width, each
// with whether the text goes on after it without a line break of its own.
inline std::vector<std::pair<QString, bool>> wrappedLines(const QLabel& label) {
  std::vector<std::pair<QString, bool>> out;
  for (const QString& paragraph : label.text().split('\n')) {
    QTextLayout layout(paragraph, label.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(label.width());
      out.emplace_back(paragraph.mid(line.textStart(), line.textLength()),
                       line.textStart() + line.textLength() < paragraph.size());
    }
    layout.endLayout();
  }
  return out;
}

inline bool isControl(const QWidget* w) {
  return qobject_cast<const QAbstractButton*>(w) != nullptr || qobject_cast<const QComboBox*>(w) != nullptr ||
         qobject_cast<const QListWidget*>(w) != nullptr;
}

// Every text shown in `container`'s named children can be read whole:
// button captions and choices on their lines, labels without a cut word or
// line and no line opened by a punctuation mark, combo box items, list lines
// (shown whole, or shortened with an ellipsis and whole in their tool tip),
// the texts drawn on the drawing sheet apart from each other.
inline void expectEverythingFits(QWidget& container, const std::string& where) {
  std::vector<QWidget*> shown;
  for (QWidget* w : container.findChildren<QWidget*>()) {
    const QString name = w->objectName();
    if (name.isEmpty() || name.startsWith("qt_") || !w->isVisibleTo(&container)) continue;
    if (w->width() <= 1) continue;
    shown.push_back(w);
  }
  // The room a choice's text takes: the mark, then its lines.
  auto choiceText = [](const QAbstractButton& b) {
    const QFontMetrics fm(b.font());
    const QStringList lines = QString(b.text()).remove('&').split('\n');
    int widest = 0;
    for (const QString& l : lines) widest = std::max(widest, fm.horizontalAdvance(l));
    return QRect(b.geometry().topLeft(), QSize(widest + 20, fm.height() * static_cast<int>(lines.size())));
  };
  // Nothing written over another control of the same frame.
  auto expectClear = [&](const QWidget* owner, const QRect& text, const std::string& name) {
    for (QWidget* other : shown) {
      if (other == owner || other->parentWidget() != owner->parentWidget() || !isControl(other)) continue;
      EXPECT_FALSE(text.intersects(other->geometry())) << name << " runs into " << other->objectName().toStdString();
    }
  };
  for (QWidget* w : shown) {
    const std::string name = where + ": " + w->objectName().toStdString();
    if (auto* b = qobject_cast<QPushButton*>(w)) {
      const QFontMetrics fm(b->font());
      const QStringList lines = QString(b->text()).remove('&').split('\n');
      for (const QString& line : lines) {
        EXPECT_LE(fm.horizontalAdvance(line), b->width() - 4) << name << " cuts \"" << line.toStdString() << "\"";
      }
      EXPECT_LE(fm.height() * lines.size(), b->height()) << name << " has no room for its lines";
    } else if (auto* c = qobject_cast<QAbstractButton*>(w)) {
      const QRect text = choiceText(*c);
      EXPECT_LE(text.width(), c->width()) << name << " cuts \"" << c->text().toStdString() << "\"";
      EXPECT_LE(text.height(), c->height()) << name << " has no room for the lines of \"" << c->text().toStdString()
                                            << "\"";
      expectClear(c, text.intersected(c->geometry()), name);
    } else if (auto* l = qobject_cast<QLabel*>(w); l != nullptr && l->pixmap().isNull() && !l->text().isEmpty()) {
      const QFontMetrics fm(l->font());
      const QRect need = fm.boundingRect(QRect(0, 0, l->width(), 100000), Qt::TextWordWrap | l->alignment(), l->text());
      EXPECT_LE(need.height(), l->height()) << name << " cuts its last lines: \"" << l->text().toStdString() << "\"";
      EXPECT_LE(need.width(), l->width()) << name << " cuts a word of \"" << l->text().toStdString() << "\"";
      for (const auto& [line, goesOn] : wrappedLines(*l)) {
        const QString start = line.trimmed().left(1);
        EXPECT_FALSE(start == "?" || start == "!" || start == ":" || start == ";")
            << name << " starts a line with its punctuation: \"" << line.toStdString() << "\"";
        // "Instrument =" on one line and its value on the next.
        EXPECT_FALSE(goesOn && line.trimmed().endsWith('='))
            << name << " puts the value of \"" << line.toStdString() << "\" on the next line";
      }
      expectClear(l, need.translated(l->geometry().topLeft()), name);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      const QFontMetrics fm(combo->font());
      const int room = combo->width() - combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 8;
      for (int i = 0; i < combo->count(); ++i) {
        EXPECT_LE(fm.horizontalAdvance(combo->itemText(i)), room)
            << name << " cuts \"" << combo->itemText(i).toStdString() << "\"";
      }
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
      const QFontMetrics fm(list->font());
      const int room = list->viewport()->width() - 4;
      for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        if (fm.horizontalAdvance(item->text()) <= room) continue;
        // A line too long for the list is drawn shortened with an ellipsis,
        // never cut at the border, and its tool tip holds it whole.
        EXPECT_NE(list->textElideMode(), Qt::ElideNone) << name << " cuts \"" << item->text().toStdString() << "\"";
        EXPECT_LE(list->visualItemRect(item).width(), list->viewport()->width())
            << name << " runs \"" << item->text().toStdString() << "\" past its border";
        EXPECT_EQ(item->toolTip(), item->text()) << name;
      }
    } else if (auto* sheet = dynamic_cast<ui::DrawingArea*>(w)) {
      const auto texts = sheet->textPlaces();
      for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto& [at, text] = texts[i];
        EXPECT_LE(at.right(), sheet->width()) << name << " draws \"" << text.toStdString() << "\" past the edge";
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
          const auto& [other, otherText] = texts[j];
          if (other.topLeft() == at.topLeft()) continue;  // drawn again in place (a status line)
          EXPECT_FALSE(at.adjusted(0, 2, 0, -2).intersects(other.adjusted(0, 2, 0, -2)))
              << name << " draws \"" << text.toStdString() << "\" into \"" << otherText.toStdString() << "\"";
        }
      }
    }
  }
}

}  // namespace lyravo::test
