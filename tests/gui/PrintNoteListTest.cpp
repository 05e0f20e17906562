// Printing the note list: the page layout, a demo song printed to PDF, the
// print dialog step, and cancelling a job from cmdMode.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <chrono>

#include "GuiApplication.h"
#include "app/Session.h"
#include "control/keys/Keys.h"
#include "control/notebynote/NoteByNote.h"
#include "control/song/LoadPipeline.h"
#include "support/RecordingView.h"
#include "support/SessionRig.h"
#include "support/TempFolder.h"
#include "ui/print/NoteListPrint.h"

namespace lyravo::test {
namespace {

using control::notebynote::PrintOutcome;
using ui::print::cutLine;
using ui::print::paginate;

// Session rig with a recording view: any box the test has not scripted is answered Ok, the MIDI
// pause callback returns at once so no send waits in real time, and the key handlers are
// registered so that raised control events reach the note-by-note mode.
struct PrintRig : SessionRig<RecordingView> {
  PrintRig() : SessionRig({"Synth"}) {
    guiApplication();
    view.unscriptedAnswer = app::Answer::Ok;
    session.midi().setPause([](std::chrono::microseconds) {});
    control::keys::registerKeyHandlers(session);
  }
  // Loads the demo only up to the Expanded stage, puts the screen in state 14, then opens
  // note-by-note; true only if opening moved the screen to state 5.
  bool openDemo(const std::string& name) {
    if (!song::loadSongFile(session, std::string(LYRAVO_DATA_DIR) + "/songs/" + name, song::LoadStage::Expanded).ok()) {
      return false;
    }
    session.screen.screenState = 14;
    npn.open();
    return session.screen.screenState == 5;
  }
  // Only the text of each note-list line, in list order, which is all that the printing functions
  // take.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const auto& l : npn.lines()) out.push_back(l.text);
    return out;
  }
  control::notebynote::NoteByNote npn{session};
};

// Each line has its index and accented letters and is longer than 24 characters, so cutLine must
// shorten it and the accents show whether the cut counts characters or bytes.
std::vector<std::string> numbered(int count) {
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) lines.push_back("ligne " + std::to_string(i) + " éèà très longue à couper ici");
  return lines;
}

// Reads the first five bytes, or gives an empty array when the file cannot be opened, so a missing
// file fails the "%PDF-" check instead of crashing.
QByteArray fileStart(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.read(5) : QByteArray();
}

// A page holds 3 columns of 55 lines, 165 lines in all: 400 lines give pages of 165, 165 and 70,
// and the last page has columns of 55 and 15.
TEST(PrintLayout, ThreeColumnsOf55LinesPerPageCutAt24Characters) {
  const auto pages = paginate(numbered(400));
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].size(), 3u);
  for (const auto& column : pages[0]) EXPECT_EQ(column.size(), 55u);
  ASSERT_EQ(pages[2].size(), 2u);  // 70 lines left: 55 and 15
  EXPECT_EQ(pages[2][1].size(), 15u);
  EXPECT_EQ(pages[1][0][0], cutLine("ligne 165 éèà très longue à couper ici", 24));
  // The cut keeps 24 characters, not bytes: "ligne 0 " is 8, "éèà " 12, "très " 17, "longue " 24,
  // and the trailing space stays.
  EXPECT_EQ(cutLine("ligne 0 éèà très longue à couper ici", 24), "ligne 0 éèà très longue ");
  EXPECT_EQ(cutLine("|  12", 24), "|  12");
  EXPECT_TRUE(paginate({}).empty());
}

TEST(PrintNoteList, DemoSongPrintsToPdf) {
  PrintRig t;
  ASSERT_TRUE(t.openDemo("Amazing Grace.q@n"));
  const auto lines = t.lines();
  ASSERT_GT(lines.size(), 50u);
  TempFolder dir("lyravo-print");
  // LYRAVO_PRINT_PDF keeps the file, to look at it.
  const QString kept = qEnvironmentVariable("LYRAVO_PRINT_PDF");
  const QString path = kept.isEmpty() ? QString::fromStdString(dir.file("list.pdf")) : kept;
  const auto r = ui::print::printNoteListToPdf(path, lines);
  EXPECT_TRUE(r.started);
  EXPECT_FALSE(r.cancelled);
  // Pages are lines divided by 165 and rounded up; for example, 166 lines give (166+164)/165 = 2.
  EXPECT_EQ(r.pages, static_cast<int>((lines.size() + 164) / 165));
  EXPECT_EQ(fileStart(path), QByteArray("%PDF-"));
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext not installed: text of the PDF not checked";
  QProcess p;
  p.start(pdftotext, {path, "-"});
  ASSERT_TRUE(p.waitForFinished(30000));
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  // Every note name and the phrase and measure lines are in the printout.
  for (const auto& line : lines) {
    // Only the first word of each cut and simplified line is looked for, so the check does not
    // depend on how the extracted text spaces or wraps the rest of the line.
    const QString shown = QString::fromStdString(cutLine(line, 24)).simplified();
    if (shown.isEmpty()) continue;
    EXPECT_TRUE(text.contains(shown.section(' ', 0, 0))) << line;
  }
  EXPECT_TRUE(text.contains("Re5D5"));
}

// The six demos are opened one rig at a time, and their lines are joined so that the printout runs
// over several full columns and pages.
TEST(PrintNoteList, AllDemoSongsFillColumnsAndPages) {
  std::vector<std::string> lines;
  for (const char* song : {"Amazing Grace.q@n", "Au clair de la lune.q@n", "Frere Jacques.q@n", "Greensleeves.q@n",
                           "Ode an die Freude.q@n", "Plaisir d'amour.q@n"}) {
    PrintRig t;
    ASSERT_TRUE(t.openDemo(song)) << song;
    const auto l = t.lines();
    lines.insert(lines.end(), l.begin(), l.end());
  }
  ASSERT_GT(lines.size(), 200u);
  TempFolder dir("lyravo-print");
  const QString kept = qEnvironmentVariable("LYRAVO_PRINT_PDF_ALL");
  const QString path = kept.isEmpty() ? QString::fromStdString(dir.file("all.pdf")) : kept;
  const auto r = ui::print::printNoteListToPdf(path, lines);
  EXPECT_EQ(r.pages, static_cast<int>((lines.size() + 164) / 165));
  EXPECT_EQ(fileStart(path), QByteArray("%PDF-"));
}

TEST(PrintNoteList, CancelStopsAfterThePageUnderWay) {
  guiApplication();
  TempFolder dir("lyravo-print");
  int asked = 0;
  const QString path = QString::fromStdString(dir.file("c.pdf"));
  // The cancel callback answers yes the first time it is asked, so the job stops after the page
  // under way and reports one page.
  const auto r = ui::print::printNoteListToPdf(path, numbered(400), [&] { return ++asked >= 1; });
  EXPECT_TRUE(r.started);
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(r.pages, 1);
}

TEST(PrintNoteList, PrintButtonGoesThroughTheDialogAndCmdModeCancels) {
  PrintRig t;
  ASSERT_TRUE(t.openDemo("Frere Jacques.q@n"));
  // execDialog is replaced in each step below, so no real dialog is shown and the test chooses the
  // answer and the printer output.
  ui::print::NoteListPrinting printing(t.session, t.npn, nullptr);
  TempFolder dir("lyravo-print");
  const QString path = QString::fromStdString(dir.file("button.pdf"));

  // Cancelled in the dialog: nothing printed, nothing said.
  printing.execDialog = [](QPrintDialog&) { return static_cast<int>(QDialog::Rejected); };
  // A cmdTessiture click is what starts printing from the mode.
  t.session.events.raise("cmdTessiture", app::ControlEvent::Click);
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(t.view.boxes.empty());

  // Accepted, to a PDF file.
  printing.execDialog = [&](QPrintDialog& d) {
    d.printer()->setOutputFormat(QPrinter::PdfFormat);
    d.printer()->setOutputFileName(path);
    return static_cast<int>(QDialog::Accepted);
  };
  t.session.events.raise("cmdTessiture", app::ControlEvent::Click);
  EXPECT_EQ(fileStart(path), QByteArray("%PDF-"));
  EXPECT_TRUE(t.view.boxes.empty());

  // cmdMode pressed while the first page prints: the job stops there.
  PrintOutcome outcome = PrintOutcome::Printed;
  printing.execDialog = [&](QPrintDialog& d) {
    d.printer()->setOutputFormat(QPrinter::PdfFormat);
    d.printer()->setOutputFileName(QString::fromStdString(dir.file("cancelled.pdf")));
    // Queued with zero delay, the cmdMode click runs the next time the event loop turns, which
    // happens after the dialog returns, while the job is printing.
    QTimer::singleShot(0, [&] { t.session.events.raise("cmdMode", app::ControlEvent::Click); });
    return static_cast<int>(QDialog::Accepted);
  };
  outcome = printing.print(numbered(400));
  EXPECT_EQ(outcome, PrintOutcome::Cancelled);
  EXPECT_FALSE(printing.printing());
}

TEST(PrintNoteList, TheWindowPartPlugsPrintingIntoTheMode) {
  PrintRig t;
  {
    // The window part is built inside its own block, so it is destroyed before the checks that
    // follow it.
    ui::print::NoteByNoteWindow part(t.session, nullptr);
    EXPECT_TRUE(part.npn.hooks.print);
    EXPECT_TRUE(part.npn.hooks.cancelPrint);
  }
  // The rig's own mode answers again once the window part is gone.
  EXPECT_TRUE(t.session.keyHooks.startListening);
  EXPECT_TRUE(t.session.scheduler().hooks.fmSuivantNpn);
  t.session.screen.screenState = 14;
  t.view.boxes.clear();
  ASSERT_TRUE(t.openDemo("Frere Jacques.q@n"));
  EXPECT_EQ(t.session.screen.screenState, 5);
}

// When no print hook is installed, the click gives exactly one box holding message 356.
TEST(PrintNoteList, NoPrintHookSaysToInstallAPrinter) {
  PrintRig t;
  ASSERT_TRUE(t.openDemo("Frere Jacques.q@n"));
  t.session.events.raise("cmdTessiture", app::ControlEvent::Click);
  ASSERT_EQ(t.view.boxes.size(), 1u);
  EXPECT_EQ(t.view.boxes[0].text, t.session.messages(356));
}

}  // namespace
}  // namespace lyravo::test
