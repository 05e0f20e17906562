#include "platform/audio/qt/QtWavePlayer.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

#include <algorithm>
#include <cstdlib>

#include "platform/audio/WaveCommands.h"

namespace lyravo::audio {

namespace {
constexpr long kSeekToleranceMs = 250;
constexpr int kMaxSeekAttempts = 20;
// The start latency of the GStreamer pipeline as bench_wave_start measured
// it on the development machine (20 ms, the same at each of 20 starts); used
// until this player has measured its own.
constexpr long kTypicalStartLatencyMs = 20;
// Each new measure counts for this share of the average, so that one
// start slowed by the disk does not throw the compensation off.
constexpr double kNewMeasureWeight = 0.25;
}  // namespace

QtWavePlayer::QtWavePlayer(QObject* parent) : QObject(parent) {}

QtWavePlayer::~QtWavePlayer() = default;  // player and output are our children

// The media framework is started only when a recording is first opened: most
// songs never play one, and starting it costs time.
void QtWavePlayer::ensurePlayer() {
  if (player_ != nullptr) return;
  player_ = new QMediaPlayer(this);
  output_ = new QAudioOutput(this);
  player_->setAudioOutput(output_);
  // The GStreamer backend ignores a seek until its pipeline runs, so a "From"
  // is repeated at each step of loading and starting until the player
  // reports a position near it.
  connect(player_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
    if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia) applyPendingSeek();
    if (status == QMediaPlayer::EndOfMedia && playing_) {
      playing_ = false;
      pendingSeekMs_ = -1;
      stoppedPositionMs_ = static_cast<long>(player_->duration());
    }
    if (status == QMediaPlayer::InvalidMedia) {
      playing_ = false;
      open_ = false;  // not a recording we can play: the device is not ready
    }
  });
  connect(player_, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
    if (state == QMediaPlayer::PlayingState) applyPendingSeek();
  });
  connect(player_, &QMediaPlayer::positionChanged, this, [this](qint64 pos) {
    if (pendingSeekMs_ < 0) {
      noteFirstSound(static_cast<long>(pos));
      return;
    }
    if (std::llabs(pos - pendingSeekMs_) <= kSeekToleranceMs)
      pendingSeekMs_ = -1;  // the seek has taken
    else
      applyPendingSeek();
  });
  connect(player_, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& text) {
    lastError_ = text.toStdString();
    if (playing_) stoppedPositionMs_ = livePositionMs();
    playing_ = false;
  });
}

void QtWavePlayer::setFrom(long ms) {
  from_ = ms < 0 ? 0 : ms;
  hasFrom_ = true;
}

bool QtWavePlayer::command(const std::string& cmd) {
  switch (parseWaveCommand(cmd)) {
    case WaveCommand::kOpen:
      return open();
    case WaveCommand::kPlay:
      return play();
    case WaveCommand::kStop:
      return stop();
    case WaveCommand::kClose:
      close();
      return true;
    case WaveCommand::kUnknown:
      break;
  }
  return false;
}

bool QtWavePlayer::open() {
  if (!isWaveDevice(deviceType_) || !readableFile(fileName_)) return false;
  ensurePlayer();
  if (open_) close();
  lastError_.clear();
  player_->setSource(QUrl::fromLocalFile(QString::fromStdString(fileName_)));
  open_ = true;
  playing_ = false;
  stoppedPositionMs_ = 0;
  pendingSeekMs_ = -1;
  return true;
}

bool QtWavePlayer::play() {
  if (!open_) return false;
  if (hasFrom_) {
    hasFrom_ = false;
    pendingSeekMs_ = from_;
    seekAttempts_ = 0;
    stoppedPositionMs_ = from_;
    const auto status = player_->mediaStatus();
    if (status != QMediaPlayer::NoMedia && status != QMediaPlayer::LoadingMedia) applyPendingSeek();
  }
  measuredFromMs_ = hasFromPending() ? pendingSeekMs_ : static_cast<long>(player_->position());
  startClock_.start();
  measuring_ = true;
  player_->play();
  playing_ = true;
  return true;
}

// The position moves once sound leaves the player: the time since "Play",
// less what has already been played, is when the first sound went out.
void QtWavePlayer::noteFirstSound(long positionMs) {
  if (!measuring_ || !playing_ || positionMs <= measuredFromMs_) return;
  measuring_ = false;
  const long played = positionMs - measuredFromMs_;
  lastStartLatencyMs_ = std::max(0L, static_cast<long>(startClock_.elapsed()) - played);
  averageLatencyMs_ = averageLatencyMs_ < 0 ? static_cast<double>(lastStartLatencyMs_)
                                            : averageLatencyMs_ * (1 - kNewMeasureWeight) +
                                                  static_cast<double>(lastStartLatencyMs_) * kNewMeasureWeight;
}

long QtWavePlayer::startLatencyMs() const {
  return averageLatencyMs_ < 0 ? kTypicalStartLatencyMs : static_cast<long>(averageLatencyMs_ + 0.5);
}

bool QtWavePlayer::hasSoundOutput() const { return !QMediaDevices::defaultAudioOutput().isNull(); }

void QtWavePlayer::applyPendingSeek() {
  if (pendingSeekMs_ < 0 || player_ == nullptr) return;
  if (seekAttempts_ >= kMaxSeekAttempts) {
    pendingSeekMs_ = -1;  // the backend will not seek: play on from where it is
    return;
  }
  ++seekAttempts_;
  player_->setPosition(pendingSeekMs_);
}

bool QtWavePlayer::stop() {
  if (!open_) return false;
  if (playing_) stoppedPositionMs_ = livePositionMs();
  player_->pause();
  playing_ = false;
  return true;
}

void QtWavePlayer::close() {
  if (player_ != nullptr) {
    player_->stop();
    player_->setSource(QUrl());
  }
  open_ = false;
  playing_ = false;
  pendingSeekMs_ = -1;
  stoppedPositionMs_ = 0;
}

long QtWavePlayer::livePositionMs() const {
  // Until the file has loaded, the position is where "From" asked to start.
  if (pendingSeekMs_ >= 0) return pendingSeekMs_;
  return static_cast<long>(player_->position());
}

int QtWavePlayer::mode() const {
  if (!open_) return kModeNotOpen;
  return playing_ ? kModePlaying : kModeStopped;
}

long QtWavePlayer::positionMs() const {
  if (!open_) return 0;
  return playing_ ? livePositionMs() : stoppedPositionMs_;
}

}  // namespace lyravo::audio
