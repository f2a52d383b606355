#include "studio/server/studio_command.h"

#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <thread>

#include "cli/grow_command.h"
#include "modeler/modeler_error.h"
#include "modeler/temporary_files.h"
#include "studio/server/studio_server.h"
#include "studio/server/studio_static_files.h"

namespace gc::cli {

namespace {

// Blocks SIGINT and SIGTERM in every thread started from here on, so that
// only the waiting thread below receives them.
sigset_t blockStopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return signals;
}

}  // namespace

int runStudio(const StudioOptions& options, const GCModuleDescriptor* builtIn, std::ostream& out,
              std::ostream& err) {
  const sigset_t signals = blockStopSignals();
  try {
    StudioSessionOptions session{options.crowns, options.modulePath, options.presetsFolder};
    StudioServer server(session, builtIn, studioPageFolder(), err);
    const int port = server.bind(options.port);
    out << "Grovecraft Studio: http://127.0.0.1:" << port << "/" << std::endl;

    std::thread stopper([&server, &out, &err, signals] {
      int received = 0;
      sigwait(&signals, &received);
      if (server.stop()) return;
      // A build cannot be interrupted: it is left unfinished, with nothing
      // written, and the studio ends as after any stop.
      modeler::removeTemporaryFiles();
      out.flush();
      err.flush();
      std::_Exit(kExitOk);
    });
    const bool served = server.listen();
    // listen() can also end without a signal (the socket failed): wake the
    // stopper so that it can be joined.
    if (!served) pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    if (!served) {
      err << "grovecraft: the studio's server stopped unexpectedly\n";
      return kExitBuildFailed;
    }
    return kExitOk;
  } catch (const modeler::ModelerError& e) {
    err << "grovecraft: " << e.what() << '\n';
    return kExitBadInput;
  }
}

}  // namespace gc::cli
