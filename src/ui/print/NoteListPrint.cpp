/*
 * Prints the note-by-note list: paginate cuts each line to a number of UTF-8 letters and fills
 * columns top to bottom, then pages. renderNoteList draws those pages on a printer that is already
 * set up, turning twip offsets into device pixels. printNoteListToPdf sets up a PDF printer with
 * no dialog, and NoteListPrinting::print sets one up through the print dialog; both then hand over
 * to renderNoteList. NoteListPrinting puts its print and cancel into npn_.hooks when it is built
 * and clears them when it is destroyed.
 */
#include "ui/print/NoteListPrint.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QMarginsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

#include "app/Session.h"

namespace lyravo::ui::print {

namespace {

using control::notebynote::PrintOutcome;

// Twips times dpi is computed in long long so large offsets cannot overflow; for example, 3600
// twips at 1200 dpi gives 3000 device pixels.
int toDevice(int twips, int dpi) { return static_cast<int>(static_cast<long long>(twips) * dpi / 1440); }

// File names keep to what every file system accepts.
QString safeFileName(QString name) {
  static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
  for (QChar& c : name) {
    // Control characters below 32 are replaced as well, so "A/B: x" becomes "A_B_ x".
    if (forbidden.contains(c) || c.unicode() < 32) c = QLatin1Char('_');
  }
  name = name.trimmed();
  // A title made only of spaces trims to empty and falls back to the default name.
  return name.isEmpty() ? QStringLiteral("Lyravo") : name;
}

// A PDF page has no unprintable border of its own: give it one, wide
// enough for a printer that prints the file later, narrow enough for three
// columns across an A4 or Letter page.
void setPdfMargins(QPrinter& printer) {
  printer.setPageMargins(QMarginsF(15, 15, 10, 15), QPageLayout::Millimeter);
}

}  // namespace

std::string cutLine(const std::string& line, int characters) {
  int seen = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // Letters are counted only at lead bytes, so "é" (two bytes) counts once and a cut never
    // splits it. A count of 0 returns an empty string; a negative count never matches, so the
    // whole line is kept.
    if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;  // inside a letter
    if (seen == characters) return line.substr(0, i);
    ++seen;
  }
  return line;
}

std::vector<Page> paginate(const std::vector<std::string>& lines, const NoteListLayout& layout) {
  std::vector<Page> pages;
  // The floor of 1 keeps a zero layout from dividing by zero. With 55 lines and 3 columns a page
  // holds 165 lines: index 55 opens column 2 and index 165 opens page 2.
  const std::size_t perColumn = static_cast<std::size_t>(std::max(layout.linesPerColumn, 1));
  const std::size_t perPage = perColumn * static_cast<std::size_t>(std::max(layout.columns, 1));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i % perPage == 0) pages.emplace_back();
    Page& page = pages.back();
    if (i % perColumn == 0) page.emplace_back();
    page.back().push_back(cutLine(lines[i], layout.charactersPerLine));
  }
  return pages;
}

RenderResult renderNoteList(QPrinter& printer, const std::vector<std::string>& lines,
                            const std::function<bool()>& cancelled, const NoteListLayout& layout) {
  RenderResult result;
  QPainter painter;
  // When begin fails, started stays false and nothing is drawn; print reports this as Failed.
  if (!painter.begin(&printer)) return result;
  result.started = true;
  QFont font(layout.fontFamily);
  font.setPointSize(layout.fontPoints);
  // A serif face of the same metrics where Times New Roman is not installed.
  font.setStyleHint(QFont::Serif);
  painter.setFont(font);
  const int dpiX = printer.logicalDpiX(), dpiY = printer.logicalDpiY();
  const int ascent = QFontMetrics(font, &printer).ascent();
  const std::vector<Page> pages = paginate(lines, layout);
  for (std::size_t p = 0; p < pages.size(); ++p) {
    if (p > 0) {
      // The first page is always drawn. Running events here lets cancel() set the flag, and the
      // printing_ guard in print ignores a second print command meanwhile.
      QCoreApplication::processEvents();
      if (cancelled && cancelled()) {
        printer.abort();
        result.cancelled = true;
        break;
      }
      printer.newPage();
    }
    const Page& page = pages[p];
    for (std::size_t c = 0; c < page.size(); ++c) {
      // Column c starts c × 3600 twips (2.5 inches) from the left; line l starts l × 250 twips
      // down.
      const int x = toDevice(static_cast<int>(c) * layout.columnStepTwips, dpiX);
      for (std::size_t l = 0; l < page[c].size(); ++l) {
        const int y = toDevice(static_cast<int>(l) * layout.lineStepTwips, dpiY) + ascent;
        painter.drawText(x, y, QString::fromStdString(page[c][l]));
      }
    }
    ++result.pages;
  }
  painter.end();
  return result;
}

RenderResult printNoteListToPdf(const QString& path, const std::vector<std::string>& lines,
                                const std::function<bool()>& cancelled) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  printer.setDocName(QStringLiteral("Lyravo"));
  setPdfMargins(printer);
  return renderNoteList(printer, lines, cancelled);
}

NoteListPrinting::NoteListPrinting(app::Session& session, control::notebynote::NoteByNote& npn, QWidget* parent)
    : session_(session), npn_(npn), parent_(parent) {
  execDialog = [](QPrintDialog& dialog) { return dialog.exec(); };
  // The hooks capture this. The destructor clears them, so npn_ never calls into a destroyed
  // object.
  npn_.hooks.print = [this](const std::vector<std::string>& lines) { return print(lines); };
  npn_.hooks.cancelPrint = [this] { cancel(); };
}

NoteListPrinting::~NoteListPrinting() {
  npn_.hooks.print = nullptr;
  npn_.hooks.cancelPrint = nullptr;
}

QString NoteListPrinting::defaultPdfPath() const {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
  const QString title = QString::fromStdString(session_.song.title);
  return QDir(folder).filePath(safeFileName(title.isEmpty() ? QStringLiteral("Lyravo") : title) + QStringLiteral(".pdf"));
}

PrintOutcome NoteListPrinting::print(const std::vector<std::string>& lines) {
  // A second press while a job runs (the window keeps answering between
  // pages) starts nothing.
  if (printing_) return PrintOutcome::Cancelled;
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QString::fromStdString(session_.song.title.empty() ? std::string("Lyravo") : session_.song.title));
  // The dialog is still shown, but it opens already set to a PDF file.
  if (QPrinterInfo::availablePrinters().isEmpty()) {
    // Without a printer the list still goes to a PDF file.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(defaultPdfPath());
    setPdfMargins(printer);
  }
  QPrintDialog dialog(&printer, parent_);
  if (execDialog(dialog) != QDialog::Accepted) return PrintOutcome::Cancelled;
  // Only native output needs a valid printer; PDF output goes to a file.
  if (printer.outputFormat() == QPrinter::NativeFormat && !printer.isValid()) return PrintOutcome::NoPrinter;
  printing_ = true;
  // Clears any earlier cancel, which would otherwise stop this job before its second page.
  cancelRequested_ = false;
  const RenderResult r = renderNoteList(printer, lines, [this] { return cancelRequested_; });
  printing_ = false;
  if (!r.started) return PrintOutcome::Failed;
  return r.cancelled ? PrintOutcome::Cancelled : PrintOutcome::Printed;
}

}  // namespace lyravo::ui::print
