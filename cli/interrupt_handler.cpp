#include "cli/interrupt_handler.h"

#include <signal.h>

#include <initializer_list>

#include "modeler/temporary_files.h"

namespace gc::cli {

namespace {

// Only async-signal-safe calls: unlink, then the default action of the
// signal, which SA_RESETHAND has restored, once the handler returns.
void onInterrupt(int signal) {
  modeler::removeTemporaryFiles();
  ::raise(signal);
}

}  // namespace

void removeTemporariesOnInterrupt() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = &onInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace gc::cli
