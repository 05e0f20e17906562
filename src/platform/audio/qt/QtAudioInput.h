#pragma once
// The microphone of the window, on Qt Multimedia (QAudioSource in push
// mode): the captured frames are read on the window's thread as they
// arrive, mixed down to mono floats and stamped by a CaptureClock. A
// machine without a sound card or sound server has no input device: the
// list is empty and open says so, nothing else happens.
#include <QObject>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioInput.h"
#include "platform/audio/CaptureClock.h"

class QAudioSource;
class QIODevice;

namespace lyravo::audio {

class QtAudioInput : public QObject, public AudioInput {
  Q_OBJECT
 public:
  explicit QtAudioInput(QObject* parent = nullptr);
  ~QtAudioInput() override;

  std::vector<std::string> deviceNames() const override;
  bool open(const std::string& name, Receive receive) override;
  void close() override;
  bool capturing() const override;
  const std::string& error() const override { return error_; }

 private:
  void read();

  QAudioSource* source_ = nullptr;
  QIODevice* io_ = nullptr;
  Receive receive_;
  std::unique_ptr<CaptureClock> clock_;
  std::vector<float> frames_;
  std::string error_;
};

}  // namespace lyravo::audio
