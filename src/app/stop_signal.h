#pragma once

namespace ludo {

// SIGINT, SIGTERM and SIGHUP end every kind of run at its next frame: the record is kept,
// the window and the audio device are closed, and the exit code says which signal it was.
// SIGPIPE is ignored: a write to a closed pipe fails and is reported.
void catchStopSignals();
// The signal that asked to stop, 0 while none has.
int stopSignal();
// 128 + the signal once one came, else `otherwise`.
inline int stoppedExitCode(int otherwise) {
    return stopSignal() != 0 ? 128 + stopSignal() : otherwise;
}

} // namespace ludo
