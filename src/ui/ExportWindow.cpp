#include "ui/ExportWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <filesystem>

#include "app/Session.h"
#include "control/render/Export.h"
#include "platform/midi/recorder/MidiRecorderBackend.h"

namespace lyravo::ui {

namespace {
constexpr int kMsgNoNote = 949;     // "Aucune note n'est jouée : rien n'est exporté. …"
constexpr int kMsgTitle = 951;      // "Exporter l'interprétation"
constexpr int kMsgMidiFiles = 952;  // "Fichier MIDI (*.mid)"
constexpr int kMsgWavFiles = 953;   // "Son WAV (*.wav)"
constexpr int kMsgExporting = 954;  // "Exportation en cours…"
constexpr int kMsgCancel = 955;     // "Annuler"
constexpr int kMsgNoSong = 956;     // "Ouvrez d'abord une chanson."
constexpr int kMsgFailed = 957;     // "L'exportation a échoué :"
constexpr int kMsgExtension = 958;  // "Choisissez un nom de fichier qui se termine par .mid ou .wav."
constexpr int kProgressSteps = 1000;

QString q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

ExportWindow::ExportWindow(app::Session& session, QWidget* parent) : s_(session), parent_(parent) {}

std::string ExportWindow::askFile(const std::string& suggested) {
  if (chooseFile) return chooseFile(suggested);
  const QString midi = q(s_.messages(kMsgMidiFiles));
  const QString wav = q(s_.messages(kMsgWavFiles));
  QString filter = midi;
  QString chosen = QFileDialog::getSaveFileName(parent_, q(s_.messages(kMsgTitle)), q(suggested), midi + ";;" + wav,
                                                &filter);
  if (chosen.isEmpty()) return {};
  // A name typed without extension takes the one of the file type shown.
  if (control::render::exportKindOf(chosen.toStdString()) == control::render::ExportKind::kUnknown &&
      QFileInfo(chosen).suffix().isEmpty()) {
    chosen += filter == wav ? ".wav" : ".mid";
  }
  return chosen.toStdString();
}

void ExportWindow::run() {
  app::View& v = s_.view();
  const std::string title = s_.messages(kMsgTitle);
  if (s_.song.eventCount <= 0) {
    v.messageBox(s_.messages(kMsgNoSong), title, app::Buttons::Ok);
    return;
  }
  // Exports go beside the recordings, under the song's title: never over
  // the song itself (an imported MIDI song is a ".mid" too).
  const std::string folder = midi::MidiRecorderBackend::recordingsFolder();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string path = askFile(control::render::suggestedExportPath(s_.song, folder));
  if (path.empty()) return;
  if (control::render::exportKindOf(path) == control::render::ExportKind::kUnknown) {
    v.messageBox(s_.messages(kMsgExtension), title, app::Buttons::Ok);
    return;
  }

  QProgressDialog bar(q(s_.messages(kMsgExporting)), q(s_.messages(kMsgCancel)), 0, kProgressSteps, parent_);
  bar.setWindowTitle(q(title));
  bar.setWindowModality(Qt::WindowModal);
  bar.setMinimumDuration(0);
  bar.setValue(0);
  auto progress = [&](double fraction) {
    if (progressHook && !progressHook(fraction)) return false;
    bar.setValue(static_cast<int>(fraction * kProgressSteps));
    QApplication::processEvents();
    return !bar.wasCanceled();
  };
  const control::render::ExportResult r = control::render::exportPerformance(s_, path, progress);
  bar.reset();
  if (r.noNote) v.messageBox(s_.messages(kMsgNoNote), title, app::Buttons::Ok);
  else if (!r.ok && !r.cancelled) v.messageBox(s_.messages(kMsgFailed) + "\r\n" + r.error, title, app::Buttons::Ok);
}

}  // namespace lyravo::ui
