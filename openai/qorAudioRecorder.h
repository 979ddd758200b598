#pragma once
// Microphone capture: records from the default capture device into a WAV file.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>

namespace qor {

// A recording that could not be made. The message is the whole report.
class EqorAudioRecord : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A recording stopped through the recorder's stop token; no file was written.
class EqorAudioRecordCancelled : public EqorAudioRecord {
 public:
  EqorAudioRecordCancelled() : EqorAudioRecord("Recording cancelled") {}
};

// Milliseconds of audio recorded so far and still to record; they add up to the requested time.
using TqorAudioRecordProgress = std::function<void(std::uint32_t aRecorded, std::uint32_t aRemaining)>;

// Records from the ALSA capture device "default" as 16 kHz mono 16-bit PCM and saves the
// recording as a RIFF WAV file. Duration is counted in frames delivered by the device, so a
// device that delivers faster or slower than real time still yields exactly the requested length.
// The recording is kept in memory (32 KB a second) until it is saved. The first recording installs
// a process-wide ALSA error handler that discards ALSA's messages, which would otherwise go to
// the terminal; failures reach the caller as exceptions instead.
class TqorAudioRecorder {
 public:
  static constexpr std::uint32_t cSampleRate = 16000;
  static constexpr std::uint16_t cChannels = 1;
  static constexpr std::uint16_t cBitsPerSample = 16;

  // Blocks until aTime milliseconds are recorded and saved at aFileName.
  // Fails with EqorAudioRecord:
  //   "MCI error"                                            device cannot be opened, or file not saved
  //   "MCI error. No microphone connected to the computer?"  device opened but delivers no usable audio
  // and with EqorAudioRecordCancelled once the stop token is triggered. The device is closed again
  // on every path; a failed or cancelled recording leaves any earlier file at aFileName as it was,
  // except when writing the new file itself fails, which removes the partly written file.
  void Record(const std::string& aFileName, std::uint32_t aTime);

  // Called on the recording thread with (0, aTime) once the device runs, then about every 100 ms
  // of audio, last with (aTime, 0). An exception it throws ends the recording and propagates.
  const TqorAudioRecordProgress& OnProgress() const { return FOnProgress; }
  void SetOnProgress(TqorAudioRecordProgress aValue) { FOnProgress = std::move(aValue); }

  // Checked between reads from the device (at least every 100 ms of wall-clock time).
  const std::stop_token& StopToken() const { return FStopToken; }
  void SetStopToken(std::stop_token aValue) { FStopToken = std::move(aValue); }

 private:
  TqorAudioRecordProgress FOnProgress;
  std::stop_token FStopToken;
};

// Fixed names of the temporary recordings of the translation and transcription operations.
inline constexpr std::string_view cTranslationRecording = "qorTranslation.wav";
inline constexpr std::string_view cTranscriptionRecording = "qorTranscription.wav";

// The platform temporary folder with a trailing '/': $TMPDIR when set and not empty, else "/tmp/".
std::string TempFolder();

// TempFolder() followed by aFileName, e.g. TempRecordingPath(cTranslationRecording).
std::string TempRecordingPath(std::string_view aFileName);

}  // namespace qor
