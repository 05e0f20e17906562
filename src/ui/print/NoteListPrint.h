#pragma once
// Printing the note list of note-by-note mode: three columns of 55 lines
// per page in a 12-point serif font, each line cut to its first 24
// characters, through Qt's print dialog to any printer, "print to PDF"
// included. A machine without printers still prints to a PDF file.
//
// The page layout and the drawing are plain functions, so that a test (or
// a script) can print the list to a PDF file without any dialog.
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "control/notebynote/NoteByNote.h"

class QPrinter;
class QPrintDialog;
class QWidget;

namespace lyravo::app {
class Session;
}

namespace lyravo::ui::print {

// Sizes in twips (1440 to the inch), the unit the list was laid out in.
struct NoteListLayout {
  int columns = 3;
  int linesPerColumn = 55;
  int columnStepTwips = 3600;
  int lineStepTwips = 250;
  int charactersPerLine = 24;
  int fontPoints = 12;
  QString fontFamily = QStringLiteral("Times New Roman");
};

// A page holds up to `columns` columns of up to `linesPerColumn` lines.
using Page = std::vector<std::vector<std::string>>;

// The first `characters` characters of a UTF-8 line (never half a letter).
std::string cutLine(const std::string& line, int characters);
// The lines, cut, in pages and columns: down the first column, then the
// next; a new page after the last full column.
std::vector<Page> paginate(const std::vector<std::string>& lines, const NoteListLayout& layout = {});

struct RenderResult {
  bool started = false;    // the printer accepted the document
  bool cancelled = false;  // stopped by the musician before the end
  int pages = 0;           // pages sent
};

// Draws the list on a printer that is set up already. `cancelled` is asked
// before every page after the first, once the window's pending events have
// run (so that the cancel button can be pressed); when it says yes the job
// is aborted and the document ended.
RenderResult renderNoteList(QPrinter& printer, const std::vector<std::string>& lines,
                            const std::function<bool()>& cancelled = {}, const NoteListLayout& layout = {});
// The list as a PDF file at `path`, no dialog.
RenderResult printNoteListToPdf(const QString& path, const std::vector<std::string>& lines,
                                const std::function<bool()>& cancelled = {});

// The print command of note-by-note mode in the window: the print dialog,
// then the drawing; cmdMode asks it to stop at the next page. Plugs itself
// into npn.hooks and unplugs at destruction.
class NoteListPrinting {
 public:
  NoteListPrinting(app::Session& session, control::notebynote::NoteByNote& npn, QWidget* parent);
  ~NoteListPrinting();
  NoteListPrinting(const NoteListPrinting&) = delete;
  NoteListPrinting& operator=(const NoteListPrinting&) = delete;

  control::notebynote::PrintOutcome print(const std::vector<std::string>& lines);
  void cancel() { cancelRequested_ = true; }
  bool printing() const { return printing_; }

  // Shows the dialog and returns its result (QDialog::Accepted or
  // Rejected); tests replace it so that nothing waits for a click.
  std::function<int(QPrintDialog&)> execDialog;
  // The file offered when the output goes to PDF.
  QString defaultPdfPath() const;

 private:
  app::Session& session_;
  control::notebynote::NoteByNote& npn_;
  QWidget* parent_;
  bool printing_ = false;
  bool cancelRequested_ = false;
};

// Note-by-note mode with its printing, as the main window owns them:
//   npn_ = std::make_unique<ui::print::NoteByNoteWindow>(session, this);
//   control::notebynote::connectNavigation(npn_->npn, navigation);
struct NoteByNoteWindow {
  NoteByNoteWindow(app::Session& session, QWidget* parent) : npn(session), printing(session, npn, parent) {}
  control::notebynote::NoteByNote npn;
  NoteListPrinting printing;
};

}  // namespace lyravo::ui::print
