#include "stop_signal.h"

#include <csignal>

namespace ludo {

namespace {
volatile std::sig_atomic_t received = 0;
extern "C" void onStopSignal(int sig) {
    received = sig;
}
} // namespace

void catchStopSignals() {
    std::signal(SIGINT, onStopSignal);
    std::signal(SIGTERM, onStopSignal);
    // A closed terminal ends the run as TERM does; a closed pipe is a failed write, said.
    std::signal(SIGHUP, onStopSignal);
    std::signal(SIGPIPE, SIG_IGN);
}

int stopSignal() {
    return received;
}

} // namespace ludo
