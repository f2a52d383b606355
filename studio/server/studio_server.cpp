#include "studio/server/studio_server.h"

#include <httplib.h>

#include <fstream>
#include <sstream>

#include "modeler/modeler_error.h"
#include "studio/server/loopback_http_server.h"
#include "studio/server/pending_edits.h"
#include "studio/server/state_with_tree.h"
#include "studio/server/studio_static_files.h"
#include "studio/server/studio_worker.h"

namespace gc::cli {

namespace {

using modeler::ModelerError;

// With a charset parameter, which also keeps the library from compressing
// the body: its brotli runs at the slowest quality, costing seconds on a
// large tree for nothing on the loopback.
constexpr const char* kJson = "application/json; charset=utf-8";
constexpr const char* kBytes = "application/octet-stream";
constexpr std::size_t kLargestBody = 64 * 1024;

void answerError(httplib::Response& response, int status, const std::string& message) {
  response.status = status;
  response.set_content(nlohmann::json{{"error", message}}.dump(), kJson);
}

std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ModelerError(path.string() + ": cannot be read");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The header is sent by a browser, an upper-case "Application/JSON; charset"
// included.
bool isJsonBody(const httplib::Request& request) {
  std::string type = request.get_header_value("Content-Type");
  for (char& c : type) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string_view bare = std::string_view(type).substr(0, type.find(';'));
  return bare == "application/json";
}

nlohmann::json parsedBody(const httplib::Request& request) {
  if (request.body.empty()) return nlohmann::json::object();
  try {
    return nlohmann::json::parse(request.body);
  } catch (const nlohmann::json::exception&) {
    throw StudioRequestError(400, "the request body is not valid JSON");
  }
}

}  // namespace

struct StudioServer::State {
  StudioProgress progress;
  std::unique_ptr<StudioSession> session;
  // Destroyed before the session: its thread, which ends the session, is
  // joined first.
  StudioWorker worker;
  PendingEdits pending;
  StaticFiles files;
  LoopbackHttpServer http;
  int port = 0;

  State(const StudioSessionOptions& options, const GCModuleDescriptor* builtIn,
        const std::filesystem::path& staticFolder, std::ostream& messages)
      : files(staticFolder) {
    files.check();
    session = worker.run([&] { return std::make_unique<StudioSession>(options, builtIn, messages, progress); });
    routes();
  }

  ~State() { stop(); }

  // The session ends on the worker, after the task running there if any.
  bool stop() {
    http.stop();
    return worker.close([this] { session.reset(); });
  }

  bool ownHost(const std::string& host) const {
    const std::string port_ = ":" + std::to_string(port);
    return host == "127.0.0.1" + port_ || host == "localhost" + port_;
  }

  bool ownOrigin(const std::string& origin) const {
    const std::string port_ = ":" + std::to_string(port);
    return origin == "http://127.0.0.1" + port_ || origin == "http://localhost" + port_;
  }

  // Runs a session call on the worker and answers with its JSON text or a
  // refusal.
  template <class Call>
  void answer(httplib::Response& response, Call call, const char* contentType = kJson) {
    try {
      response.set_content(worker.run(call), contentType);
    } catch (const StudioRequestError& e) {
      answerError(response, e.status, e.what());
    } catch (const ModelerError& e) {
      answerError(response, 500, e.what());
    } catch (const StudioWorker::Closed& e) {
      answerError(response, 503, e.what());
    }
  }

  // Whether a change is a request of the studio's own page; answers the
  // refusal if not.
  bool acceptedChange(const httplib::Request& request, httplib::Response& response) const {
    const std::string origin = request.get_header_value("Origin");
    if (request.has_header("Origin") && !ownOrigin(origin)) {
      answerError(response, 403, "requests from " + origin + " are not accepted");
      return false;
    }
    if (!isJsonBody(request)) {
      answerError(response, 415, "a change takes a JSON body (Content-Type: application/json)");
      return false;
    }
    return true;
  }

  // On the worker: sets every pending edit, leaving each refusal for its
  // request. Returns whether any edit was set.
  bool setPendingEdits() {
    bool set = false;
    for (PendingEdits::Waiting& waiting : pending.take()) {
      try {
        session->set(waiting.edit);
        set = true;
      } catch (const StudioRequestError& e) {
        *waiting.refusal = e;
      }
    }
    return set;
  }

  // On the worker: the state after a change, with the tree brought along
  // when the page says which it shows and a newer one was built or dressed.
  std::string stateAnswer(const std::optional<ShownTree>& shown) {
    const nlohmann::ordered_json state = session->state();
    if (!shown) return state.dump();
    const bool newTree = state["build"]["accepted"].get<bool>() &&
                         (state["build"]["count"].get<long long>() != shown->buildCount ||
                          state["leaves"]["revision"].get<long long>() != shown->leavesRevision);
    return stateWithTreeBytes(state.dump(), newTree ? session->treeScene() : std::string());
  }

  // The tree the page says it shows (the header X-Shown-Tree), if it says;
  // answers the refusal and returns false when the header cannot be read.
  static bool readShownTree(const httplib::Request& request, httplib::Response& response,
                            std::optional<ShownTree>& shown) {
    if (!request.has_header(kShownTreeHeader)) return true;
    shown = parsedShownTree(request.get_header_value(kShownTreeHeader));
    if (shown) return true;
    answerError(response, 400, std::string(kShownTreeHeader) + ": expects BUILD.REVISION, two whole numbers");
    return false;
  }

  // A change other than an edit: checked, then applied on the worker after
  // the edits that came before it, answered with the new state.
  template <class Change>
  void change(const httplib::Request& request, httplib::Response& response, Change apply) {
    std::optional<ShownTree> shown;
    if (!acceptedChange(request, response) || !readShownTree(request, response, shown)) return;
    answer(
        response,
        [&] {
          setPendingEdits();
          apply(parsedBody(request));
          return stateAnswer(shown);
        },
        shown ? kBytes : kJson);
  }

  // Edits wait among the pending edits, so that the worker builds the latest
  // value of each field once however many edits came during a build; every
  // request is answered with the state after the build that holds its edit
  // or the edit that replaced it.
  void edit(const httplib::Request& request, httplib::Response& response) {
    std::optional<ShownTree> shown;
    if (!acceptedChange(request, response) || !readShownTree(request, response, shown)) return;
    std::vector<PendingEdits::Refusal> refusals;
    try {
      for (const FieldEdit& edit : checkedEdits(parsedBody(request))) refusals.push_back(pending.add(edit));
    } catch (const StudioRequestError& e) {
      answerError(response, e.status, e.what());
      return;
    }
    answer(
        response,
        [&] {
          if (setPendingEdits()) session->poll();
          for (const PendingEdits::Refusal& refusal : refusals) {
            if (*refusal) throw **refusal;
          }
          return stateAnswer(shown);
        },
        shown ? kBytes : kJson);
  }

  // The shelf's own changes (rename, delete, a preset as a file and back)
  // and a crown the page sends.
  void presetRoutes() {
    http.Get("/api/presets/export", [this](const httplib::Request& request, httplib::Response& response) {
      const std::string name = request.get_param_value("name");
      answer(response, [this, &name] { return session->presetFile(name); }, "application/octet-stream");
    });
    http.Post("/api/presets/rename", [this](const httplib::Request& request, httplib::Response& response) {
      change(request, response, [this](const nlohmann::json& body) { session->renamePreset(body); });
    });
    http.Post("/api/presets/delete", [this](const httplib::Request& request, httplib::Response& response) {
      change(request, response, [this](const nlohmann::json& body) { session->deletePreset(body); });
    });
    http.Post("/api/crown", [this](const httplib::Request& request, httplib::Response& response) {
      change(request, response, [this](const nlohmann::json& body) { session->loadCrown(body); });
    });
    http.Post("/api/presets/import", [this](const httplib::Request& request, httplib::Response& response) {
      change(request, response, [this](const nlohmann::json& body) { session->importPreset(body); });
    });
  }

  void routes() {
    http.set_payload_max_length(kLargestBody);
    http.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                              {"X-Frame-Options", "DENY"},
                              {"Referrer-Policy", "no-referrer"},
                              {"Cache-Control", "no-store"},
                              {"Content-Security-Policy",
                               "default-src 'self'; script-src 'self' 'unsafe-inline'; style-src 'self'; "
                               "img-src 'self' data: blob:; connect-src 'self'; frame-ancestors 'none'; "
                               "base-uri 'none'; form-action 'none'"}});
    http.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
      if (ownHost(request.get_header_value("Host"))) return httplib::Server::HandlerResponse::Unhandled;
      answerError(response, 403, "this server answers only to its own address (127.0.0.1:" + std::to_string(port) +
                                     " or localhost:" + std::to_string(port) + ")");
      return httplib::Server::HandlerResponse::Handled;
    });
    http.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
      answerError(response, 500, "the studio failed to answer");
    });

    http.Get("/api/panel", [this](const httplib::Request&, httplib::Response& response) {
      answer(response, [this] { return session->panel().dump(); });
    });
    http.Get("/api/state", [this](const httplib::Request&, httplib::Response& response) {
      answer(response, [this] { return session->state().dump(); });
    });
    http.Get("/api/progress", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content(progress.snapshot().dump(), kJson);
    });
    http.Get("/api/tree", [this](const httplib::Request&, httplib::Response& response) {
      answer(response, [this] { return session->treeScene(); }, "application/octet-stream");
    });
    http.Get("/api/crown", [this](const httplib::Request&, httplib::Response& response) {
      answer(response, [this] { return session->crownScene(); });
    });
    http.Get(R"(/api/download/tree\.(\w+))", [this](const httplib::Request& request, httplib::Response& response) {
      const std::string format = request.matches[1];
      const std::string library = request.get_param_value("mtllib");
      answer(response, [this, format, library] { return session->download(format, library); },
             "application/octet-stream");
      if (response.status < 300) {
        response.set_header("Content-Disposition", "attachment; filename=\"tree." + format + "\"");
      }
    });
    // The last tree with its levels of detail and wind data, for the page's preview.
    http.Get("/api/game-tree.glb", [this](const httplib::Request& request, httplib::Response& response) {
      const std::string levels = request.has_param("lod") ? request.get_param_value("lod") : "1";
      const bool wind = request.get_param_value("wind") == "1";
      const int count = levels.size() == 1 && levels[0] >= '1' && levels[0] <= '8' ? levels[0] - '0' : 0;
      answer(response, [this, count, wind] { return session->gameTree(count, wind); }, "model/gltf-binary");
    });
    http.Get("/api/presets/thumbnail.png", [this](const httplib::Request& request, httplib::Response& response) {
      const std::string name = request.get_param_value("name");
      answer(response, [this, &name] { return session->presetThumbnail(name); }, "image/png");
    });

    presetRoutes();

    http.Post("/api/edit", [this](const httplib::Request& request, httplib::Response& response) {
      edit(request, response);
    });
    http.Post("/api/rebuild", [this](const httplib::Request& request, httplib::Response& response) {
      change(request, response, [this](const nlohmann::json&) { session->rebuild(); });
    });
    http.Post("/api/reset", [this](const httplib::Request& request, httplib::Response& response) {
      change(request, response, [this](const nlohmann::json&) { session->reset(); });
    });
    http.Post("/api/press", [this](const httplib::Request& request, httplib::Response& response) {
      change(request, response, [this](const nlohmann::json& body) { session->press(body); });
    });
    http.Post("/api/presets/load", [this](const httplib::Request& request, httplib::Response& response) {
      change(request, response, [this](const nlohmann::json& body) { session->loadPreset(body); });
    });
    http.Post("/api/leaves", [this](const httplib::Request& request, httplib::Response& response) {
      change(request, response, [this](const nlohmann::json& body) { session->editLeaves(body); });
    });
    http.Get("/api/leaves/leaf.png", [this](const httplib::Request&, httplib::Response& response) {
      answer(response, [this] { return session->leafPicture(); }, "image/png");
    });
    http.Get("/api/leaves/bark.png", [this](const httplib::Request&, httplib::Response& response) {
      answer(response, [this] { return session->barkPicture(); }, "image/png");
    });

    // Everything else is one of the page's files or nothing.
    http.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      const std::optional<StaticFile> file = files.find(request.path);
      if (!file) {
        answerError(response, 404, "not found");
        return;
      }
      try {
        response.set_content(fileBytes(file->path), file->contentType.c_str());
      } catch (const ModelerError& e) {
        answerError(response, 500, e.what());
      }
    });
  }
};

StudioServer::StudioServer(const StudioSessionOptions& options, const GCModuleDescriptor* builtIn,
                           const std::filesystem::path& staticFolder, std::ostream& messages)
    : state_(std::make_unique<State>(options, builtIn, staticFolder, messages)) {}

StudioServer::~StudioServer() = default;

int StudioServer::bind(int port) {
  if (port < 0 || port > 65535) throw ModelerError("port " + std::to_string(port) + " is not a TCP port");
  const int bound = state_->http.bind(port);
  if (bound <= 0) {
    throw ModelerError("cannot listen on 127.0.0.1:" + std::to_string(port) +
                       ": the port is in use (another studio?) or not open to this user; --port 0 picks a free one");
  }
  state_->port = bound;
  return bound;
}

bool StudioServer::listen() { return state_->http.listen_after_bind(); }

bool StudioServer::stop() { return state_->stop(); }

}  // namespace gc::cli
