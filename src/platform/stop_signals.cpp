/*
 * Keeps the last caught signal in one flag, which the handler writes and StopSignal reads.
 */
#include "platform/stop_signals.h"

#include <csignal>
#include <initializer_list>

namespace tul::platform {
namespace {

// A signal handler may write a volatile sig_atomic_t without a lock.
volatile std::sig_atomic_t gStopSignal = 0;

void NoteStop(int signal) { gStopSignal = signal; }

}  // namespace

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = NoteStop;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) sigaction(signal, &action, nullptr);
}

int StopSignal() { return gStopSignal; }

}  // namespace tul::platform
