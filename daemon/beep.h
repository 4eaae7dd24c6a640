// Touch beep: the console speaker's tone, timed by the process's interval timer and stopped by
// SIGALRM, and a fixed short tone on the first sound card. The console handle is one for the
// whole daemon.
#ifndef TOVINIX_DAEMON_BEEP_H
#define TOVINIX_DAEMON_BEEP_H

#include <sys/time.h>

#include <cstddef>
#include <cstdint>

namespace beep {

constexpr char kConsolePath[] = "/dev/console";
constexpr char kPcmName[] = "plughw:0,0";
constexpr int32_t kSpeakerClockHz = 1193180;  // the speaker's timer clock
constexpr int32_t kMaxToneMs = 5000;
constexpr unsigned kPcmRate = 44100;
constexpr unsigned kPcmChannels = 2;
constexpr unsigned kPcmPeriods = 2;
constexpr size_t kPcmFrames = 256;       // one buffer of the tone: 1024 bytes
constexpr int kPcmRepeats = 4;           // 1024 frames in all, about 23 ms
constexpr int kPcmPatternFrames = 64;    // one tooth of the sawtooth
constexpr int kPcmMaxWriteFailures = 8;  // a card in a lasting error state gives up the beep
constexpr int kPcmWaitMs = 1000;         // longest wait for room in the card's buffer

// The speaker's divisor for a frequency; 0 when the frequency gives none (0 or below).
int32_t ToneDivisor(int32_t freqHz);

// The one-shot expiry of a tone of lengthMs (above 0), capped at kMaxToneMs. The timer takes
// whole seconds and microseconds below one million.
itimerval ToneTimer(int32_t lengthMs);

// The sound card's sample of frame i (both channels).
int16_t ToneSample(size_t frame);

// Starts a console tone; the SIGALRM handler ends it. No tone for a frequency or a length of 0
// or below.
void ConsoleBeep(int32_t freqHz, int32_t lengthMs);

// Closes the console handle once the handler has ended its tone; true when it did. Called by
// the device threads, never by the handler.
bool FinishConsoleBeep();

// True while the console handle is open.
bool ConsoleBeepOpen();

// Plays the fixed tone on the first sound card.
void AlsaBeepPlay();

}  // namespace beep

// The SIGALRM handler: silences the console tone. Only async-signal-safe calls.
void StopBeepHandler(int signo);

#endif
