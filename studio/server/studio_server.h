#pragma once

#include <filesystem>
#include <memory>
#include <ostream>

#include "module/host/plugin_interface.h"
#include "studio/server/studio_session.h"

namespace gc::cli {

// StudioServer: the studio's web server on the loopback address.
//
// Construction starts the worker thread and, on it, the studio session
// (reading the crowns and building the first tree). bind() takes the port on
// 127.0.0.1; listen() answers requests until stop(). Routes:
//   GET  /, /studio.js, ...            the page's fixed files (StaticFiles)
//   GET  /api/panel                    the panel's layout
//   GET  /api/state                    values, enable states, build, presets, messages
//   GET  /api/progress                 the running build's progress (answered at once)
//   GET  /api/tree                     the tree as treeSceneBytes (binary)
//   GET  /api/crown                    the crown as crownSceneText
//   GET  /api/download/tree.obj|.lwo|.glb  the tree as a file
//   GET  /api/presets/thumbnail.png?name=NAME  a stored preset's picture
//   POST /api/edit                     one edit or {"edits": [...]} (checkedEdits)
//   GET  /api/presets/export?name=NAME a stored preset's file
//   POST /api/rebuild, /api/reset, /api/press, /api/presets/load
//   POST /api/presets/rename, /api/presets/delete, /api/presets/import
//   POST /api/crown                    an OBJ crown in place of the crowns
// Every POST answers with the new state. Edits wait as PendingEdits until
// the worker is free: those that arrive during a build are set together,
// the latest value of each field, and built once; every other change first
// sets the edits that came before it. Requests whose Host header is not
// this server's own address (127.0.0.1:PORT or localhost:PORT) get 403, so
// that a page on another name that resolves here cannot drive the tool. A
// POST must carry a JSON body (Content-Type application/json) and, when the
// browser sends an Origin, come from the studio's own page. Refused requests
// get a JSON body {"error": "..."} and change nothing. No cross-origin
// headers are sent. Slow or idle clients leave room for the others and do
// not hold up stop() (LoopbackHttpServer). Every call into the session runs
// on the worker thread, one at a time.
class StudioServer {
 public:
  // Throws modeler::ModelerError when the session cannot start or a static
  // file is missing.
  StudioServer(const StudioSessionOptions& options, const GCModuleDescriptor* builtIn,
               const std::filesystem::path& staticFolder, std::ostream& messages);
  StudioServer(const StudioServer&) = delete;
  StudioServer& operator=(const StudioServer&) = delete;
  ~StudioServer();

  // Binds 127.0.0.1:port (0 picks a free port) and returns the port. Throws
  // modeler::ModelerError when the port cannot be had.
  int bind(int port);
  // Serves until stop(); false when the server could not run.
  bool listen();
  // Ends listen() and closes every connection; the session then ends on the
  // worker. Returns false when the worker is still busy in the module (a
  // build), which then runs to its end before the session ends and the
  // server can be destroyed; the caller may leave it unfinished by ending
  // the process. Safe from any thread; later calls return true.
  bool stop();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace gc::cli
