// SIGTERM, SIGHUP and SIGINT end a run the way a confirmed quit does (`kill`,
// `timeout` and logging out must not wait for a click). The handler only notes
// the signal; the loops poll it through Host::StopRequested.
#pragma once

namespace tul::platform {

// Installs the handlers for the three signals. Each is caught once: a second
// one of the same kind ends the process at once.
void CatchStopSignals();
// The signal that asked the run to end, or 0.
int StopSignal();

}  // namespace tul::platform
