#include "openai/qorAudioRecorder.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "openai/qorAudioWave.h"

namespace qor {
namespace {

constexpr const char* cOpenError = "MCI error";
constexpr const char* cRecordError = "MCI error. No microphone connected to the computer?";
constexpr const char* cSaveError = "MCI error";

constexpr int cWaitMs = 100;  // longest wait for the device between two stop checks

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints its own diagnostics to stderr by default; the caller gets our exception instead.
void SilenceAlsa() {
  static std::once_flag once;
  std::call_once(once, [] { snd_lib_error_set_handler(IgnoreAlsaError); });
}

class TCaptureDevice {
 public:
  TCaptureDevice() {
    // Non-blocking, so a busy device fails here instead of hanging and reads can be interleaved
    // with stop checks.
    if (snd_pcm_open(&FPcm, "default", SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0)
      throw EqorAudioRecord(cOpenError);
  }
  ~TCaptureDevice() { snd_pcm_close(FPcm); }
  TCaptureDevice(const TCaptureDevice&) = delete;
  TCaptureDevice& operator=(const TCaptureDevice&) = delete;

  // Returns the format the device delivers: 16-bit mono at the wanted rate, or at the nearest
  // rate when the device can neither do it nor convert to it.
  TqorWaveFormat Configure() {
    snd_pcm_hw_params_t* hw;
    snd_pcm_hw_params_alloca(&hw);
    unsigned rate = TqorAudioRecorder::cSampleRate;
    unsigned bufferUs = 500000;
    if (snd_pcm_hw_params_any(FPcm, hw) < 0 ||
        snd_pcm_hw_params_set_access(FPcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
        snd_pcm_hw_params_set_format(FPcm, hw, SND_PCM_FORMAT_S16_LE) < 0 ||
        snd_pcm_hw_params_set_channels(FPcm, hw, TqorAudioRecorder::cChannels) < 0 ||
        snd_pcm_hw_params_set_rate_resample(FPcm, hw, 1) < 0 ||
        snd_pcm_hw_params_set_rate_near(FPcm, hw, &rate, nullptr) < 0 ||
        snd_pcm_hw_params_set_buffer_time_near(FPcm, hw, &bufferUs, nullptr) < 0 ||
        snd_pcm_hw_params(FPcm, hw) < 0 || rate == 0)
      throw EqorAudioRecord(cRecordError);
    return {rate, TqorAudioRecorder::cChannels, TqorAudioRecorder::cBitsPerSample};
  }

  void Start() {
    if (snd_pcm_start(FPcm) < 0) throw EqorAudioRecord(cRecordError);
  }

  // Reads up to aFrames frames; returns 0 when none are ready yet (after waiting at most cWaitMs).
  snd_pcm_uframes_t Read(char* aBuffer, snd_pcm_uframes_t aFrames) {
    snd_pcm_sframes_t n = snd_pcm_readi(FPcm, aBuffer, aFrames);
    if (n >= 0) return static_cast<snd_pcm_uframes_t>(n);
    if (n == -EAGAIN) {
      int ready = snd_pcm_wait(FPcm, cWaitMs);
      if (ready >= 0) return 0;
      n = ready;
    }
    // An overrun or a suspend loses audio but the device still works: restart and go on.
    if (snd_pcm_recover(FPcm, static_cast<int>(n), 1) < 0) throw EqorAudioRecord(cRecordError);
    return 0;
  }

 private:
  snd_pcm_t* FPcm = nullptr;
};

std::uint32_t FramesToMs(std::uint64_t aFrames, unsigned aRate) {
  return static_cast<std::uint32_t>(aFrames * 1000 / aRate);
}

}  // namespace

void TqorAudioRecorder::Record(const std::string& aFileName, std::uint32_t aTime) {
  SilenceAlsa();
  if (FStopToken.stop_requested()) throw EqorAudioRecordCancelled();

  std::vector<char> audio;
  TqorWaveFormat format;
  {
    TCaptureDevice device;
    format = device.Configure();
    const std::uint64_t total = std::uint64_t{aTime} * format.SampleRate / 1000;
    const std::size_t frameBytes = format.BlockAlign();
    if (total * frameBytes > cMaxWaveDataBytes) throw EqorAudioRecord(cSaveError);
    const std::uint64_t step = std::max<std::uint64_t>(format.SampleRate / 10, 1);  // 100 ms

    device.Start();
    if (FOnProgress) FOnProgress(0, aTime);
    std::uint64_t got = 0;
    while (got < total) {
      if (FStopToken.stop_requested()) throw EqorAudioRecordCancelled();
      const std::uint64_t want = std::min(total - got, step);
      audio.resize((got + want) * frameBytes);
      const std::uint64_t n = device.Read(audio.data() + got * frameBytes, want);
      const std::uint64_t before = got;
      got += n;
      audio.resize(got * frameBytes);
      if (FOnProgress && n > 0 && (got / step != before / step || got == total)) {
        const std::uint32_t recorded = got == total ? aTime : FramesToMs(got, format.SampleRate);
        FOnProgress(recorded, aTime - recorded);
      }
    }
  }
  if (FStopToken.stop_requested()) throw EqorAudioRecordCancelled();

  try {
    SaveWaveFile(aFileName, format, audio);
  } catch (const std::exception&) {
    throw EqorAudioRecord(cSaveError);
  }
}

std::string TempFolder() {
  const char* dir = std::getenv("TMPDIR");
  std::string folder = dir && *dir ? dir : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

std::string TempRecordingPath(std::string_view aFileName) {
  return TempFolder() + std::string(aFileName);
}

}  // namespace qor
