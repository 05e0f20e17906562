#include "platform/audio/qt/QtAudioInput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QIODevice>
#include <QMediaDevices>

#include <chrono>
#include <cstdint>
#include <cstring>

namespace lyravo::audio {

namespace {

// The capture buffer: short, so that a note reaches the detector a few
// milliseconds after it sounded, and long enough to outlast the stalls of a
// loaded machine without losing frames.
constexpr qint64 kCaptureBufferUs = 20'000;

double steadyMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// One sample of `format` at `p`, in [-1, 1].
float sampleAt(const char* p, QAudioFormat::SampleFormat format) {
  switch (format) {
    case QAudioFormat::UInt8:
      return (static_cast<float>(static_cast<unsigned char>(*p)) - 128.0F) / 128.0F;
    case QAudioFormat::Int16: {
      std::int16_t v = 0;
      std::memcpy(&v, p, sizeof v);
      return static_cast<float>(v) / 32768.0F;
    }
    case QAudioFormat::Int32: {
      std::int32_t v = 0;
      std::memcpy(&v, p, sizeof v);
      return static_cast<float>(static_cast<double>(v) / 2147483648.0);
    }
    case QAudioFormat::Float: {
      float v = 0.0F;
      std::memcpy(&v, p, sizeof v);
      return v;
    }
    default:
      return 0.0F;
  }
}

}  // namespace

QtAudioInput::QtAudioInput(QObject* parent) : QObject(parent) {}

QtAudioInput::~QtAudioInput() { close(); }

std::vector<std::string> QtAudioInput::deviceNames() const {
  std::vector<std::string> names;
  for (const QAudioDevice& d : QMediaDevices::audioInputs()) names.push_back(d.description().toStdString());
  return names;
}

bool QtAudioInput::open(const std::string& name, Receive receive) {
  close();
  QAudioDevice device;
  for (const QAudioDevice& d : QMediaDevices::audioInputs()) {
    if (d.description().toStdString() == name) device = d;
  }
  if (device.isNull()) {
    error_ = "no such audio input";
    return false;
  }
  // Mono floats when the device gives them, else what it prefers, mixed
  // down here.
  QAudioFormat format = device.preferredFormat();
  QAudioFormat mono = format;
  mono.setChannelCount(1);
  mono.setSampleFormat(QAudioFormat::Float);
  if (device.isFormatSupported(mono)) format = mono;
  if (format.sampleRate() <= 0 || format.channelCount() <= 0 || format.bytesPerSample() <= 0) {
    error_ = "the audio input gives no usable format";
    return false;
  }
  source_ = new QAudioSource(device, format, this);
  // Without a buffer size of its own, the recording stream gets the sound
  // server's default fragment (blocks of 50 ms measured on PulseAudio), and
  // each note reaches the detector up to a block later than it needs to.
  source_->setBufferSize(format.bytesForDuration(kCaptureBufferUs));
  io_ = source_->start();
  if (io_ == nullptr || source_->error() != QAudio::NoError) {
    error_ = "the audio input refused to start";
    close();
    return false;
  }
  error_.clear();
  receive_ = std::move(receive);
  clock_ = std::make_unique<CaptureClock>(format.sampleRate());
  connect(io_, &QIODevice::readyRead, this, [this] { read(); });
  return true;
}

void QtAudioInput::close() {
  if (source_ != nullptr) {
    if (io_ != nullptr) disconnect(io_, nullptr, this, nullptr);
    source_->stop();
    delete source_;
  }
  source_ = nullptr;
  io_ = nullptr;
  receive_ = nullptr;
  clock_.reset();
}

bool QtAudioInput::capturing() const {
  return source_ != nullptr && source_->error() == QAudio::NoError && source_->state() != QAudio::StoppedState;
}

void QtAudioInput::read() {
  if (io_ == nullptr) return;
  const QByteArray data = io_->readAll();
  const QAudioFormat format = source_->format();
  const int channels = format.channelCount();
  const int bytes = format.bytesPerSample();
  const auto frameBytes = static_cast<qsizetype>(channels) * bytes;
  const auto count = static_cast<std::size_t>(data.size() / frameBytes);
  if (count == 0) return;
  frames_.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    float sum = 0.0F;
    const char* frame = data.constData() + static_cast<qsizetype>(i) * frameBytes;
    for (int c = 0; c < channels; ++c) sum += sampleAt(frame + c * bytes, format.sampleFormat());
    frames_[i] = sum / static_cast<float>(channels);
  }
  const double first = clock_->blockRead(count, steadyMs());
  if (receive_) receive_(CapturedBlock{frames_.data(), count, format.sampleRate(), first});
}

}  // namespace lyravo::audio
