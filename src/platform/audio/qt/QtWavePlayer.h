#pragma once
// The wave player of the window, on Qt Multimedia. Commands return at once;
// the media framework loads and plays in the background. "open" fails for a
// missing or unreadable file; "stop" pauses, so that the position stays
// where it was (QMediaPlayer::stop would rewind to 0); a recording that ends
// by itself leaves mode "stopped" at its end.
#include <QElapsedTimer>
#include <QObject>

#include <memory>
#include <string>

#include "platform/audio/WavePlayer.h"

class QAudioOutput;
class QMediaPlayer;

namespace lyravo::audio {

class QtWavePlayer : public QObject, public WavePlayer {
  Q_OBJECT
 public:
  explicit QtWavePlayer(QObject* parent = nullptr);
  ~QtWavePlayer() override;

  void setDeviceType(const std::string& type) override { deviceType_ = type; }
  void setFileName(const std::string& path) override { fileName_ = path; }
  void setFrom(long ms) override;
  bool command(const std::string& cmd) override;
  int mode() const override;
  long positionMs() const override;

  // The media framework's last error, empty when none.
  const std::string& lastError() const { return lastError_; }

  // From "Play" to the first sound out, averaged over the starts measured
  // so far; a typical figure of this machine until one is measured.
  long startLatencyMs() const override;
  // An audio output device is known to the media framework. Without a sound
  // server it knows none, and the media layer only complains on standard
  // error while the position moves on.
  bool hasSoundOutput() const override;
  // The latency of the last start, -1 until it is known.
  long lastStartLatencyMs() const { return lastStartLatencyMs_; }

 private:
  bool open();
  bool play();
  bool stop();
  void close();
  void ensurePlayer();
  void applyPendingSeek();
  long livePositionMs() const;
  void noteFirstSound(long positionMs);
  bool hasFromPending() const { return pendingSeekMs_ >= 0; }

  QMediaPlayer* player_ = nullptr;
  QAudioOutput* output_ = nullptr;
  std::string deviceType_ = "WaveAudio";
  std::string fileName_;
  std::string lastError_;
  long from_ = 0;
  bool hasFrom_ = false;
  long pendingSeekMs_ = -1;  // a "From" the player has not reached yet
  int seekAttempts_ = 0;
  long stoppedPositionMs_ = 0;
  bool open_ = false;
  bool playing_ = false;
  // The start being measured: when "Play" was given and from where.
  QElapsedTimer startClock_;
  bool measuring_ = false;
  long measuredFromMs_ = 0;
  long lastStartLatencyMs_ = -1;
  double averageLatencyMs_ = -1;
};

}  // namespace lyravo::audio
