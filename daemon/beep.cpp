#include "beep.h"

#include <alsa/asoundlib.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/kd.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>

#include "DebugPrint.h"
#include "device.h"

namespace {

// The handle is shared with the SIGALRM handler, which may run on any thread: the handler only
// reads it and marks the tone ended; threads open and close it under g_BeepLock.
std::atomic<int> g_ConsoleFd{-1};
std::atomic<int> g_HandlerBusy{0};
std::atomic<bool> g_ToneEnded{false};
std::mutex g_BeepLock;
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the SIGALRM handler needs lock-free atomics");

// Takes the handle away from the handler before closing it, and waits out a handler that read
// it already, so that the handler never touches a reused descriptor number.
void CloseConsoleHandle() {
    int fd = g_ConsoleFd.exchange(-1);
    while (g_HandlerBusy.load() != 0) sched_yield();
    if (fd >= 0) close(fd);
}

void SleepMillis(int32_t millis) {
    timespec left{millis / 1000, static_cast<long>(millis % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {}
}

// The tone could not be timed by the timer: time it on this thread.
void TimeToneBySleeping(int fd, int32_t lengthMs) {
    ERRPRINT(LOG_BEEP, "Set Timer failed");
    SleepMillis(lengthMs < beep::kMaxToneMs ? lengthMs : beep::kMaxToneMs);
    ioctl(fd, KIOCSOUND, 0);
    CloseConsoleHandle();
    DBGPRINT(LOG_BEEP, "Beep finish");
}

bool ConfigurePcm(snd_pcm_t* pcm) {
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    const char* failure = nullptr;
    unsigned rate = beep::kPcmRate;
    const snd_pcm_uframes_t bufferFrames = beep::kPcmPeriods * 1024 / 4;
    if (snd_pcm_hw_params_any(pcm, hw) < 0) {
        failure = "Can not configure this PCM device.";
    } else if (snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0) {
        failure = "Error setting access.";
    } else if (snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16_LE) < 0) {
        failure = "Error setting format.";
    } else if (snd_pcm_hw_params_set_channels(pcm, hw, beep::kPcmChannels) < 0) {
        failure = "Error setting channels.";
    } else if (snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, nullptr) < 0) {
        failure = "Error setting rate.";
    } else if (snd_pcm_hw_params_set_periods(pcm, hw, beep::kPcmPeriods, 0) < 0) {
        failure = "Error setting periods.";
    } else if (snd_pcm_hw_params_set_buffer_size(pcm, hw, bufferFrames) < 0) {
        failure = "Error setting buffersize.";
    } else if (snd_pcm_hw_params(pcm, hw) < 0) {
        failure = "Error setting HW params.";
    }
    if (failure == nullptr) return true;
    std::fprintf(stderr, "%s\n", failure);
    return false;
}

// Writes the frames again after each failure, up to the budget of failures of the whole beep.
// The device stays non-blocking: a card that takes no frames for a while counts as a failure.
bool WriteFrames(snd_pcm_t* pcm, const int16_t* samples, snd_pcm_uframes_t frames, int& failures) {
    while (frames > 0) {
        snd_pcm_sframes_t written = snd_pcm_writei(pcm, samples, frames);
        if (written >= 0) {
            samples += static_cast<size_t>(written) * beep::kPcmChannels;
            frames -= static_cast<snd_pcm_uframes_t>(written);
            continue;
        }
        if (written == -EAGAIN && snd_pcm_wait(pcm, beep::kPcmWaitMs) > 0) continue;
        DBGPRINT(LOG_BEEP, "SND underrun");
        snd_pcm_prepare(pcm);
        std::fprintf(stderr, "<<<<<<<<<<<<<<< Buffer Underrun >>>>>>>>>>>>>>>\n");
        if (++failures >= beep::kPcmMaxWriteFailures) return false;
    }
    return true;
}

}  // namespace

namespace beep {

int32_t ToneDivisor(int32_t freqHz) { return freqHz > 0 ? kSpeakerClockHz / freqHz : 0; }

itimerval ToneTimer(int32_t lengthMs) {
    int32_t capped = lengthMs < kMaxToneMs ? lengthMs : kMaxToneMs;
    itimerval timer{};
    timer.it_value.tv_sec = capped / 1000;
    timer.it_value.tv_usec = static_cast<suseconds_t>(capped % 1000) * 1000;
    return timer;
}

int16_t ToneSample(size_t frame) {
    return static_cast<int16_t>(static_cast<int>(frame % kPcmPatternFrames) * 512 - 5000);
}

void ConsoleBeep(int32_t freqHz, int32_t lengthMs) {
    int32_t divisor = ToneDivisor(freqHz);
    if (divisor <= 0 || lengthMs <= 0) {
        DBGPRINT(LOG_BEEP, "No console tone for BeepFreq %d, BeepLength %d", freqHz, lengthMs);
        return;
    }
    std::lock_guard<std::mutex> lock(g_BeepLock);
    g_ToneEnded.store(false);
    int fd = g_ConsoleFd.load();
    if (fd == -1) {
        // No controlling terminal for the daemon from its console.
        fd = open(kConsolePath, O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            DBGPRINT(LOG_BEEP, "Open /dev/console failed");
            return;
        }
        g_ConsoleFd.store(fd);
    }
    if (ioctl(fd, KIOCSOUND, divisor) != 0) {
        ssize_t rc = write(STDOUT_FILENO, "\a", 1);
        (void)rc;  // the bell is the last resort; nothing is left to tell
        DBGPRINT(LOG_BEEP, "Beep through /a ");
        CloseConsoleHandle();
        return;
    }
    itimerval timer = ToneTimer(lengthMs);
    if (setitimer(ITIMER_REAL, &timer, nullptr) != 0) TimeToneBySleeping(fd, lengthMs);
}

bool FinishConsoleBeep() {
    if (!g_ToneEnded.load()) return false;
    std::lock_guard<std::mutex> lock(g_BeepLock);
    if (!g_ToneEnded.exchange(false)) return false;
    CloseConsoleHandle();
    DBGPRINT(LOG_BEEP, "Beep finish");
    return true;
}

bool ConsoleBeepOpen() { return g_ConsoleFd.load() != -1; }

void AlsaBeepPlay() {
    DBGPRINT(LOG_BEEP, "Start to play ALSA Beep");
    snd_pcm_t* pcm = nullptr;
    // Non-blocking open: a sound server holding the card must not hang the device thread.
    if (snd_pcm_open(&pcm, kPcmName, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
        std::fprintf(stderr, "Error opening PCM device %s\n", kPcmName);
        return;
    }
    if (!ConfigurePcm(pcm)) {
        snd_pcm_close(pcm);
        return;
    }
    std::array<int16_t, kPcmFrames * kPcmChannels> samples{};
    for (size_t frame = 0; frame < kPcmFrames; ++frame) {
        samples[frame * 2] = ToneSample(frame);
        samples[frame * 2 + 1] = ToneSample(frame);
    }
    int failures = 0;
    bool written = true;
    for (int i = 0; i < kPcmRepeats && written; ++i) written = WriteFrames(pcm, samples.data(), kPcmFrames, failures);
    // Closing drops what the card has not played yet (the tone's last buffer): let it play,
    // blocking now, which the card's own time limit bounds.
    if (written && snd_pcm_nonblock(pcm, 0) == 0) snd_pcm_drain(pcm);
    snd_pcm_close(pcm);
    DBGPRINT(LOG_BEEP, "Send ALSA Beep done");
}

}  // namespace beep

void StopBeepHandler(int signo) {
    if (signo != SIGALRM) return;
    int savedErrno = errno;
    g_HandlerBusy.fetch_add(1);
    int fd = g_ConsoleFd.load();
    if (fd != -1) {
        ioctl(fd, KIOCSOUND, 0);
        g_ToneEnded.store(true);
    }
    g_HandlerBusy.fetch_sub(1);
    errno = savedErrno;
}

void CDeviceObject::SendBeepSound(tagPointInfo* point) {
    const uint8_t state = m_BeepInfo.BeepState;
    if ((state & kBeepOnTouch) && m_Contacts.LastSent[0].state != 1 && point->state == 1) {
        PlayBeep(m_BeepInfo.BeepDevice);
        DBGPRINT(LOG_BEEP, "Send Beep on Touch");
    }
    if ((state & kBeepOnRelease) && point->state == 0) {
        PlayBeep(m_BeepInfo.BeepDevice);
        DBGPRINT(LOG_BEEP, "Send Beep on Release");
    }
}

void CDeviceObject::PlayBeep(uint8_t devices) {
    if (devices & kBeepSoundCard) AlsaBeep();
    if (devices & kBeepConsole) SystemBeep();
}

void CDeviceObject::SystemBeep() { beep::ConsoleBeep(m_BeepInfo.BeepFreq, m_BeepInfo.BeepLength); }

void CDeviceObject::AlsaBeep() { beep::AlsaBeepPlay(); }
