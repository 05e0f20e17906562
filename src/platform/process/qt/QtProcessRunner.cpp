/*
 * Runs each program as a QProcess parented to the runner, with its standard error merged into its
 * output. A single-shot timer, parented to the process, kills any run that overstays its limit and
 * marks it timed out. Three signals (finished, start failure, timeout) can lead to one shared
 * `finish` closure, which reports at most once and then schedules the process for deletion. The
 * destructor kills whatever is still running after cutting its connections, so no callback reaches
 * a destroyed runner.
 */
#include "platform/process/qt/QtProcessRunner.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace lyravo::process::qt {

QtProcessRunner::QtProcessRunner(QObject* parent) : QObject(parent) {}

QtProcessRunner::~QtProcessRunner() {
  // A run that outlives the runner would report to nobody: end it now.
  for (QProcess* p : findChildren<QProcess*>()) {
    // Disconnecting first keeps the `finished` that the kill provokes from running `done` while
    // the runner is being torn down.
    p->disconnect();
    p->kill();
    p->waitForFinished(1000);
  }
}

bool QtProcessRunner::available(const std::string& program) const {
  return !QStandardPaths::findExecutable(QString::fromStdString(program)).isEmpty();
}

void QtProcessRunner::start(const std::string& program, const std::vector<std::string>& arguments,
                            const std::string& folder, int limitMs, Done done) {
  auto* p = new QProcess(this);
  p->setProcessChannelMode(QProcess::MergedChannels);
  p->setWorkingDirectory(QString::fromStdString(folder));
  QStringList args;
  for (const std::string& a : arguments) args << QString::fromStdString(a);
  auto output = std::make_shared<std::string>();
  auto timedOut = std::make_shared<bool>(false);
  auto timer = new QTimer(p);
  timer->setSingleShot(true);
  QObject::connect(timer, &QTimer::timeout, p, [p, timedOut] {
    *timedOut = true;
    p->kill();
  });
  QObject::connect(p, &QProcess::readyRead, p, [p, output] {
    *output += p->readAll().toStdString();
    // Only the tail is kept: a 1.5 MiB burst trims the first 0.5 MiB, leaving the last 1 MiB.
    if (output->size() > kMaxProcessOutput) output->erase(0, output->size() - kMaxProcessOutput);
  });
  auto finish = [p, output, timedOut, done = std::move(done)](bool started, int code) mutable {
    // Both `finished` and `errorOccurred` may reach here for one run; `done` is emptied on the
    // first report, so any later one returns.
    if (!done) return;
    *output += p->readAll().toStdString();
    ProcessOutcome o;
    o.started = started;
    o.timedOut = *timedOut;
    o.exitCode = code;
    o.output = std::move(*output);
    // Moved out before the call so that `done` is already empty if anything it does re-enters this
    // closure.
    auto d = std::move(done);
    done = nullptr;
    p->deleteLater();
    d(o);
  };
  // One heap copy shared by both connections, so they see the same `done` and the single-report
  // guard holds.
  auto shared = std::make_shared<decltype(finish)>(std::move(finish));
  // A crash reports -1 instead of whatever code Qt attaches to the abnormal exit.
  QObject::connect(p, &QProcess::finished, p, [shared](int code, QProcess::ExitStatus status) {
    (*shared)(true, status == QProcess::NormalExit ? code : -1);
  });
  QObject::connect(p, &QProcess::errorOccurred, p, [shared](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) (*shared)(false, -1);
  });
  // The timer is started before the process, so the limit also covers the start itself.
  timer->start(limitMs);
  p->start(QString::fromStdString(program), args);
}

}  // namespace lyravo::process::qt
