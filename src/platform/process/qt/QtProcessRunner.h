#pragma once
// The process runner on Qt's event loop: each run is a QProcess whose end
// is reported through the loop of the thread that owns the runner. Runs
// still going when the runner is destroyed are ended.
#include <QObject>

#include "platform/process/ProcessRunner.h"

namespace lyravo::process::qt {

class QtProcessRunner : public QObject, public ProcessRunner {
 public:
  explicit QtProcessRunner(QObject* parent = nullptr);
  ~QtProcessRunner() override;
  bool available(const std::string& program) const override;
  void start(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
             int limitMs, Done done) override;
};

}  // namespace lyravo::process::qt
