/*
 * Drives the studio's HTTP server end to end. A fixture starts a StudioServer on a thread of this
 * process, and the cases talk to it over a real socket and judge it by status codes, JSON state,
 * tree bytes and files on disk. Most cases send through an httplib client; those that need an
 * exact Host header or path write the request by hand. The tool's record outlives a single case,
 * so each one starts with a reset, and build counts are compared with a count read earlier, not
 * with fixed numbers. Edits only store values until RealTime mode or a rebuild makes a tree.
 */
#include "studio/server/studio_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numbers>
#include <sstream>
#include <thread>

// The tool's module is linked into this program, not loaded from a file; C linkage is needed for
// the name to match its definition.
extern "C" GCModuleDescriptor _mod_descrip;

namespace gc::cli {
namespace {

constexpr const char* kJson = "application/json";

// A studio on a free port over the round sample crown, serving from a thread.
class StudioServerTest : public ::testing::Test {
 protected:
  // A fatal assertion here ends only SetUp: googletest skips the case body but still runs
  // TearDown, which therefore checks how far the setup came.
  void SetUp() override {
    StudioSessionOptions options;
    options.crowns = {std::string(GC_SOURCE_DIR) + "/samples/round.obj"};
    // mkdtemp replaces the X's in place, so the template has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/grovecraft-studio-presets-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    presets_ = folder;
    options.presetsFolder = presets_;
    server_ = std::make_unique<StudioServer>(options, &_mod_descrip, std::string(GC_SOURCE_DIR) + "/studio", messages_);
    // Port 0 lets the system choose a free port. The number must be known before the client is
    // made and before rawStatus or ownHost builds a Host header, so binding happens here and not
    // on the serving thread.
    port_ = server_->bind(0);
    serving_ = std::thread([this] { server_->listen(); });
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
    // The tool's record lives as long as the process: start every case from
    // the defaults.
    ASSERT_EQ(post("/api/reset", "{}")->status, 200);
  }

  // stop() has to come before join(), because the thread sits in listen() until the server is told
  // to end. The folder goes last, when nothing is serving from it any more.
  void TearDown() override {
    if (serving_.joinable()) {
      server_->stop();
      serving_.join();
    }
    if (!presets_.empty()) std::filesystem::remove_all(presets_);
  }

  // Each call is a fresh request and returns a copy, so a value kept as "before" stays as it was
  // while later edits change the server.
  nlohmann::json state() {
    const auto response = client_->Get("/api/state");
    EXPECT_TRUE(response);
    return nlohmann::json::parse(response->body);
  }

  // The result is empty when no answer arrived at all, which is different from an error status; it
  // has to be tested before it is dereferenced if the connection itself is in doubt.
  httplib::Result post(const std::string& path, const std::string& body, const char* type = kJson) {
    return client_->Post(path.c_str(), body, type);
  }

  // The status code of one raw request, sent byte for byte as given.
  int rawStatus(const std::string& request) const {
    // httplib's client would fill in a missing Host header by itself, so requests that need a
    // wrong or absent one are written straight to a socket. The result is -1 when the connection
    // fails or no status line comes back.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port_));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd);
      return -1;
    }
    EXPECT_EQ(::send(fd, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
    // One byte less than the buffer is received, so the zeroed last byte still ends the text for
    // sscanf.
    char reply[64] = {};
    const ssize_t got = ::recv(fd, reply, sizeof reply - 1, 0);
    ::close(fd);
    int status = -1;
    // "HTTP/1.1 200" is 12 characters long, so more than 12 bytes means the three digits of the
    // code have arrived in full.
    if (got > 12) std::sscanf(reply, "HTTP/1.1 %d", &status);
    return status;
  }

  std::string ownHost() const { return "127.0.0.1:" + std::to_string(port_); }

  std::string presets_;
  // Declared before server_, which is given this stream, so it is destroyed after the server.
  std::ostringstream messages_;
  std::unique_ptr<StudioServer> server_;
  int port_ = 0;
  std::thread serving_;
  std::unique_ptr<httplib::Client> client_;
};

// The Host header must give the loopback address or localhost together with the port being served.
// A right name with a neighbouring port, with no port, or with more text after the port is
// refused, and so is a request without the header.
TEST_F(StudioServerTest, AnswersOnlyToItsOwnHostName) {
  const std::string port = std::to_string(port_);
  // The wrong port is the one below the real one: 40000 gives 39999. Port 1 gives 2 instead, since
  // 0 would not be a usable port.
  const struct {
    std::string hostLine;
    int status;
  } cases[] = {
      {"Host: 127.0.0.1:" + port + "\r\n", 200},
      {"Host: localhost:" + port + "\r\n", 200},
      {"Host: rebinding.example:" + port + "\r\n", 403},
      {"Host: 127.0.0.1:" + std::to_string(port_ == 1 ? 2 : port_ - 1) + "\r\n", 403},
      {"Host: 127.0.0.1\r\n", 403},
      {"Host: localhost:" + port + ".evil.example\r\n", 403},
      {"", 403},
  };
  for (const auto& c : cases) {
    // The page and the API are both asked, so a check made on only one of the two routes would
    // show.
    for (const char* path : {"/", "/api/state"}) {
      EXPECT_EQ(rawStatus(std::string("GET ") + path + " HTTP/1.1\r\n" + c.hostLine + "Connection: close\r\n\r\n"),
                c.status)
          << path << " with '" << c.hostLine << "'";
    }
  }
}

// The edit itself is valid JSON of the right type, so the Host header is the only reason left for
// the refusal. Reading the state afterwards shows that the body was not applied before the answer
// was sent.
TEST_F(StudioServerTest, AForeignHostChangesNothing) {
  const nlohmann::json before = state();
  const std::string body = R"({"field":"branches","value":40})";
  // Content-Length is taken from the body, so the server has the complete request and cannot be
  // answering an unfinished one.
  const int status = rawStatus("POST /api/edit HTTP/1.1\r\nHost: rebinding.example:" + std::to_string(port_) +
                               "\r\nContent-Type: application/json\r\nContent-Length: " +
                               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
  EXPECT_EQ(status, 403);
  EXPECT_EQ(state()["panel"]["values"], before["panel"]["values"]);
  EXPECT_EQ(state()["build"]["count"], before["build"]["count"]);
}

TEST_F(StudioServerTest, ServesItsOwnFilesAndNothingElse) {
  const std::string host = "Host: " + ownHost() + "\r\nConnection: close\r\n\r\n";
  // These four paths are served, the page under "/" and its scripts; "/index.html" below is not
  // another name for the page.
  for (const char* path : {"/", "/studio.js", "/vendor/three/three.module.js", "/vendor/three/OrbitControls.js"}) {
    EXPECT_EQ(rawStatus(std::string("GET ") + path + " HTTP/1.1\r\n" + host), 200) << path;
  }
  // The paths climb out of the folder plainly, with encoded dots and with an encoded slash, or
  // name things near the served files: a folder, a package file, an API route that does not exist.
  // They are sent raw so that no client tidies them first. The expected answer is 404, the same as
  // for a file that does not exist.
  for (const char* path : {"/../CMakeLists.txt", "/%2e%2e/CMakeLists.txt", "/%2E%2E%2FCMakeLists.txt",
                           "/vendor/three/../../package.json", "/studio.js/../../README.md", "//etc/passwd",
                           "/index.html", "/package.json", "/node_modules/three/package.json", "/vendor/three/",
                           "/studio.js%00.png", "/api/nothing"}) {
    EXPECT_EQ(rawStatus(std::string("GET ") + path + " HTTP/1.1\r\n" + host), 404) << path;
  }
}

// Bodies are wrong in their value, in the parameter they name, or in their JSON. The last two are
// correct edits sent under another content type, which gives 415 instead of 400.
TEST_F(StudioServerTest, RefusesBadEditsWithAMessageAndChangesNothing) {
  const nlohmann::json before = state();
  // Some values fail only on range: 4294967296 is 2 to the 32nd, one more than 32 unsigned bits
  // hold, and 1e30 or 1e300deg are well-formed numbers that are still refused.
  const struct {
    std::string body;
    int status;
    const char* type;
  } cases[] = {
      {R"({"id":32770,"value":"many"})", 400, kJson},
      {R"({"id":32770,"value":1.5})", 400, kJson},
      {R"({"id":32770,"value":4294967296})", 400, kJson},
      {R"({"field":"renderType","value":7})", 400, kJson},
      {R"({"field":"renderType","value":"Wireframe"})", 400, kJson},
      {R"({"field":"assignRangeWeightMap","value":2})", 400, kJson},
      {R"({"field":"minAngle","value":"5grad"})", 400, kJson},
      {R"({"field":"branchThickness","value":null})", 400, kJson},
      {R"({"field":"branchThickness","value":1e30})", 400, kJson},
      {R"({"field":"trunkThickness","value":-1e308})", 400, kJson},
      {R"({"field":"branchCrookedness","value":"1e300deg"})", 400, kJson},
      {R"({"field":"branches"})", 400, kJson},
      {R"({"field":"active","value":0})", 400, kJson},
      {R"({"id":32791,"value":0})", 400, kJson},
      {R"({"id":32769,"value":1})", 400, kJson},
      {R"({"id":-1,"value":1})", 400, kJson},
      {R"({"field":"noSuchField","value":1})", 400, kJson},
      {R"({"id":32770,"field":"branches","value":3})", 400, kJson},
      {R"([32770, 3])", 400, kJson},
      {R"({"id":32770,)", 400, kJson},
      {R"({"id":32770,"value":3})", 415, "text/plain"},
      {R"({"id":32770,"value":3})", 415, "application/x-www-form-urlencoded"},
  };
  for (const auto& c : cases) {
    const auto response = post("/api/edit", c.body, c.type);
    ASSERT_TRUE(response) << c.body;
    EXPECT_EQ(response->status, c.status) << c.body;
    // Parsing without exceptions gives a discarded value for a body that is not JSON, and
    // contains() is then false. The case fails with its message instead of throwing, and
    // answer["error"] is not reached when the key is absent.
    const nlohmann::json answer = nlohmann::json::parse(response->body, nullptr, false);
    EXPECT_TRUE(answer.contains("error") && answer["error"].is_string() && !answer["error"].get<std::string>().empty())
        << c.body << " -> " << response->body;
  }
  // One comparison after the loop covers the whole table: neither the values nor the build count
  // may have moved.
  const nlohmann::json after = state();
  EXPECT_EQ(after["panel"]["values"], before["panel"]["values"]);
  EXPECT_EQ(after["build"]["count"], before["build"]["count"]);
}

// The Host header is right in these requests, so only the Origin decides. The last refused one has
// the right address and a wrong port, which makes it another origin.
TEST_F(StudioServerTest, RefusesChangesFromAnotherOrigin) {
  const nlohmann::json before = state();
  const std::string port = std::to_string(port_);
  for (const char* origin : {"http://rebinding.example", "null", "http://127.0.0.1:1"}) {
    const auto response = client_->Post("/api/edit", {{"Origin", origin}}, R"({"id":32770,"value":3})", kJson);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 403) << origin;
  }
  // This must be read before the accepted edit below, which does store 3.
  EXPECT_EQ(state()["panel"]["values"], before["panel"]["values"]);
  // The client connects by address while the origin says localhost; both names belong to the
  // studio, so they need not match each other.
  const auto own = client_->Post("/api/edit", {{"Origin", "http://localhost:" + port}}, R"({"id":32770,"value":3})", kJson);
  ASSERT_TRUE(own);
  EXPECT_EQ(own->status, 200);
}

// Follows one parameter record through both modes. An edit may name its parameter by number or by
// field, and the answer carries the new state, so no second request is needed to see the effect.
TEST_F(StudioServerTest, EditsGoThroughThePanelByIdOrFieldName) {
  // Manual mode (the default): stored, not built.
  const int builds = state()["build"]["count"];
  auto response = post("/api/edit", R"({"field":"branchCrookedness","value":"20deg"})");
  ASSERT_TRUE(response);
  ASSERT_EQ(response->status, 200) << response->body;
  nlohmann::json answer = nlohmann::json::parse(response->body);
  // Angles are given in degrees and kept in radians: "20deg" becomes 20 * pi / 180, about 0.349.
  // The comparison is exact, so the server must arrive at the same double.
  EXPECT_EQ(answer["panel"]["values"]["32772"].get<double>(), 20 * std::numbers::pi / 180.0);
  EXPECT_EQ(answer["build"]["count"], builds);

  // The set rules of the tool apply: Branches 1 is stored as 2.
  response = post("/api/edit", R"({"id":32770,"value":1})");
  ASSERT_TRUE(response);
  // The answer shows the stored value and not the one that was sent, so the page can correct its
  // control.
  EXPECT_EQ(nlohmann::json::parse(response->body)["panel"]["values"]["32770"], 2);

  // RealTime: picking it builds, and so does every edit after it.
  response = post("/api/edit", R"({"field":"refreshMode","value":"RealTime"})");
  answer = nlohmann::json::parse(response->body);
  // Switching the mode is itself one build, which is why the next edit is expected at builds + 2.
  EXPECT_EQ(answer["build"]["count"], builds + 1);
  response = post("/api/edit", R"({"id":32770,"value":30})");
  answer = nlohmann::json::parse(response->body);
  EXPECT_EQ(answer["build"]["count"], builds + 2);
  EXPECT_TRUE(answer["build"]["accepted"]);
}

TEST_F(StudioServerTest, RebuildAsksForOneBuildInEitherMode) {
  for (const char* mode : {"Manual", "RealTime"}) {
    post("/api/edit", std::string(R"({"field":"refreshMode","value":")") + mode + "\"}");
    // Read after the mode edit, because switching to RealTime builds once and would otherwise be
    // counted as the rebuild's.
    const int builds = state()["build"]["count"];
    const auto response = post("/api/rebuild", "{}");
    ASSERT_TRUE(response);
    EXPECT_EQ(nlohmann::json::parse(response->body)["build"]["count"], builds + 1) << mode;
    // The mode reads 0 for Manual and 1 for RealTime. It has to be unchanged, so a rebuild may not
    // reach its result by leaving the mode switched.
    EXPECT_EQ(state()["panel"]["values"]["32800"], std::string(mode) == "Manual" ? 0 : 1) << mode;
  }
}

// Six clients edit the same parameter at once, with the values 20 to 25. How many edits share a
// build depends on timing, so the count is checked as a range, from builds + 1 to builds + 6.
TEST_F(StudioServerTest, ConcurrentEditsBuildOneAtATime) {
  post("/api/edit", R"({"field":"refreshMode","value":1})");
  const int builds = state()["build"]["count"];
  constexpr int kClients = 6;
  std::vector<std::thread> clients;
  // Sized before the threads start: each thread writes only its own element, so no lock is needed
  // and the vector never moves.
  std::vector<int> statuses(kClients, 0);
  for (int k = 0; k < kClients; ++k) {
    clients.emplace_back([this, k, &statuses] {
      // A client per thread means a connection per thread; on a shared one the requests would wait
      // for each other and not overlap.
      httplib::Client client("127.0.0.1", port_);
      const auto response =
          client.Post("/api/edit", R"({"id":32770,"value":)" + std::to_string(20 + k) + "}", kJson);
      statuses[k] = response ? response->status : -1;
    });
  }
  for (std::thread& client : clients) client.join();
  for (int status : statuses) EXPECT_EQ(status, 200);
  const nlohmann::json after = state();
  // Edits that arrive during a build are built together: at least one
  // build, at most one per edit.
  EXPECT_GE(after["build"]["count"], builds + 1);
  EXPECT_LE(after["build"]["count"], builds + kClients);
  EXPECT_TRUE(after["build"]["accepted"]);
}

// Holds the server busy with one large build, sends three edits meanwhile, and expects a single
// further build for all three. The parameters are set in Manual mode first, so they cost no build
// and the switch to RealTime starts the large one.
TEST_F(StudioServerTest, EditsDuringABuildAreBuiltOnceWithTheLatestValue) {
  // A large tree, so that the edits below arrive while it is built, even on
  // a fast machine under load (about 0.1 s in the module alone).
  for (const char* edit :
       {R"({"field":"branches","value":2000})", R"({"field":"segments","value":25})",
        R"({"field":"subSegments","value":4})", R"({"field":"renderType","value":"Polygonal"})",
        R"({"field":"twigType","value":"random"})"}) {
    ASSERT_EQ(post("/api/edit", edit)->status, 200) << edit;
  }
  const int builds = state()["build"]["count"];
  // Set once the large build has been answered. It ends the polling below if the build was too
  // quick to be seen, which would otherwise loop forever.
  std::atomic<bool> largeAnswered = false;
  std::thread large([this, &largeAnswered] {
    httplib::Client client("127.0.0.1", port_);
    EXPECT_EQ(client.Post("/api/edit", R"({"field":"refreshMode","value":1})", kJson)->status, 200);
    largeAnswered = true;
  });
  bool building = false;
  // /api/progress has to answer while a build is running, so it can be used to find the moment at
  // which the edits should start.
  while (!building && !largeAnswered) {
    building = nlohmann::json::parse(client_->Get("/api/progress")->body)["building"].get<bool>();
  }
  if (!building) {
    // Joined before FAIL, which returns from the function: destroying a thread that is still
    // joinable ends the process.
    large.join();
    FAIL() << "the large tree was built before the test saw it building";
  }
  std::vector<std::thread> editors;
  std::vector<nlohmann::json> answers(3);
  const int values[] = {1500, 1000, 50};
  // The three edits must all reach the server before the large build ends, or they would be spread
  // over more builds. The short pause between them fixes which value is the latest.
  for (int k = 0; k < 3; ++k) {
    editors.emplace_back([this, k, &values, &answers] {
      httplib::Client client("127.0.0.1", port_);
      const auto response =
          client.Post("/api/edit", R"({"id":32770,"value":)" + std::to_string(values[k]) + "}", kJson);
      answers[k] = response ? nlohmann::json::parse(response->body) : nlohmann::json();
    });
    // In the order given.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  large.join();
  for (std::thread& editor : editors) editor.join();
  for (const nlohmann::json& answer : answers) {
    // With a count of 5 before, the large tree is build 6 and the three edits share build 7, so
    // all three answers say 7. Each editor also gets the final value 50, even the ones that asked
    // for 1500 and 1000.
    EXPECT_EQ(answer["build"]["count"], builds + 2) << "the large tree, then one build for the three edits";
    EXPECT_EQ(answer["panel"]["values"]["32770"], 50);
  }
  // The tree shown is the one of the last value: building it again gives
  // the same bytes.
  const std::string coalesced = client_->Get("/api/tree")->body;
  // The tree bytes were saved before this rebuild. The comparison relies on a build being
  // repeatable: equal parameters give equal bytes, so a tree left from 1500 or 1000 branches would
  // differ.
  ASSERT_EQ(nlohmann::json::parse(post("/api/rebuild", "{}")->body)["build"]["count"], builds + 3);
  EXPECT_TRUE(client_->Get("/api/tree")->body == coalesced);
}

// In RealTime mode two separate edits would be two builds; sent as a list they are applied in
// order and built once, so 41 replaces 40.
TEST_F(StudioServerTest, ABatchOfEditsIsOneBuildAndIsRefusedAsAWhole) {
  post("/api/edit", R"({"field":"refreshMode","value":1})");
  const nlohmann::json before = state();
  const int builds = before["build"]["count"];
  auto response = post("/api/edit", R"({"edits":[{"id":32770,"value":40},{"id":32770,"value":41}]})");
  ASSERT_EQ(response->status, 200) << response->body;
  nlohmann::json answer = nlohmann::json::parse(response->body);
  EXPECT_EQ(answer["build"]["count"], builds + 1);
  EXPECT_EQ(answer["panel"]["values"]["32770"], 41);

  // The first body starts with a valid edit and ends with a bad one, and 42 must not be kept. The
  // others are an empty list, an object where a list belongs, and a list beside a single edit's
  // own key.
  for (const char* body : {R"({"edits":[{"id":32770,"value":42},{"id":32770,"value":"many"}]})", R"({"edits":[]})",
                           R"({"edits":{"id":32770,"value":42}})", R"({"edits":[{"id":32770,"value":42}],"id":3})"}) {
    response = post("/api/edit", body);
    EXPECT_EQ(response->status, 400) << body;
  }
  answer = state();
  EXPECT_EQ(answer["build"]["count"], builds + 1);
  EXPECT_EQ(answer["panel"]["values"]["32770"], 41);
}

// A change's answer when the page names the tree it shows: the state, then
// the tree's bytes when another tree is to be shown, else nothing.
struct StateWithTree {
  nlohmann::json state;
  std::string tree;
};

// The answer is a four-byte length, lowest byte first, then that many bytes of JSON, then the
// tree. The loop goes from the highest byte down: 08 01 00 00 gives 0, 0, 1 and then 1 * 256 + 8 =
// 264.
StateWithTree splitAnswer(const std::string& body) {
  EXPECT_GE(body.size(), 4u);
  std::uint32_t length = 0;
  for (int k = 3; k >= 0; --k) length = length << 8 | static_cast<unsigned char>(body[static_cast<std::size_t>(k)]);
  // With a length divisible by 4, the tree starts at an offset divisible by 4 as well: 4 + 264 =
  // 268.
  EXPECT_EQ(length % 4, 0u);
  EXPECT_LE(4 + length, body.size());
  return {nlohmann::json::parse(body.substr(4, length)), body.substr(4 + length)};
}

TEST_F(StudioServerTest, AChangeBringsTheTreeAlongWhenThePageShowsAnother) {
  // Names the shown tree as "build.revision", such as "3.1". Both parts are needed, since new
  // leaves change what is shown without adding a build.
  const auto shownNow = [this] {
    const nlohmann::json now = state();
    return std::to_string(now["build"]["count"].get<int>()) + "." + std::to_string(now["leaves"]["revision"].get<int>());
  };
  // The order matters: the list starts in Manual mode, and the third entry switches to RealTime
  // for the edits after it. Without that switch the edit to 14 would bring no tree.
  const struct {
    const char* name;
    const char* path;
    const char* body;
    bool bringsTree;
  } cases[] = {
      {"an edit in Manual mode builds nothing", "/api/edit", R"({"field":"branches","value":12})", false},
      {"a rebuild", "/api/rebuild", "{}", true},
      {"RealTime builds at once", "/api/edit", R"({"field":"refreshMode","value":"RealTime"})", true},
      {"an edit in RealTime", "/api/edit", R"({"field":"branches","value":14})", true},
      {"leaves dress the same tree again", "/api/leaves", R"({"kind":"broadleaf"})", true},
      {"a refused edit", "/api/edit", R"({"field":"branches","value":"many"})", false},
  };
  for (const auto& c : cases) {
    // The header is worked out anew for each case, so it names the tree as it stands just before
    // the request and any difference comes from that request alone.
    const auto response = client_->Post(c.path, {{"X-Shown-Tree", shownNow()}}, c.body, kJson);
    ASSERT_TRUE(response) << c.name;
    // A refusal is plain JSON with an error, not the length-prefixed form, so it must not reach
    // splitAnswer.
    if (response->status != 200) {
      EXPECT_FALSE(c.bringsTree) << c.name;
      EXPECT_EQ(response->status, 400) << c.name;
      EXPECT_TRUE(nlohmann::json::parse(response->body).contains("error")) << c.name;
      continue;
    }
    EXPECT_EQ(response->get_header_value("Content-Type"), "application/octet-stream") << c.name;
    const StateWithTree answer = splitAnswer(response->body);
    EXPECT_EQ(answer.state["build"], state()["build"]) << c.name;
    // Compared whole, not printed: a tree is thousands of bytes.
    EXPECT_TRUE(answer.tree == (c.bringsTree ? client_->Get("/api/tree")->body : "")) << c.name;
  }
  // A header that names no tree is refused before anything changes.
  const int branches = state()["panel"]["values"]["32770"].get<int>();
  // The name must be exactly two unsigned numbers with a dot between them: a missing part,
  // letters, a sign, extra parts and trailing text are tried. The edit sent along is valid, so
  // only the header can cause the 400.
  for (const char* shown : {"12", "a.b", "-1.0", "3.4.5", "1.2x"}) {
    const auto refused = client_->Post("/api/edit", {{"X-Shown-Tree", shown}}, R"({"field":"branches","value":20})", kJson);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400) << shown;
  }
  EXPECT_EQ(state()["panel"]["values"]["32770"], branches);
}

// Each format is recognised by its first bytes: a comment sign for OBJ, the IFF chunk name FORM
// for LWO and the magic word glTF for GLB. The Content-Disposition header gives the browser the
// file name.
TEST_F(StudioServerTest, DownloadsTheTreeInEachFormat) {
  const struct {
    const char* format;
    std::string start;
  } cases[] = {{"obj", "#"}, {"lwo", "FORM"}, {"glb", "glTF"}};
  for (const auto& c : cases) {
    const auto response = client_->Get((std::string("/api/download/tree.") + c.format).c_str());
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200) << c.format;
    EXPECT_EQ(response->body.substr(0, c.start.size()), c.start) << c.format;
    EXPECT_EQ(response->get_header_value("Content-Disposition"),
              std::string("attachment; filename=\"tree.") + c.format + "\"");
  }
  const auto unknown = client_->Get("/api/download/tree.fbx");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(unknown->status, 404);
}

TEST_F(StudioServerTest, ASubDTreeDownloadsRefinedAndItsNativeObjectKeepsThePatches) {
  const auto download = [this](const char* format) {
    const auto response = client_->Get((std::string("/api/download/tree.") + format).c_str());
    EXPECT_TRUE(response && response->status == 200) << format;
    return response ? response->body : std::string();
  };
  // Counts vertex lines. The space after "v" keeps normals and texture coordinates ("vn", "vt")
  // out, and the newline before it ties the match to the start of a line.
  const auto objPoints = [](const std::string& obj) {
    std::size_t count = 0;
    for (std::size_t at = obj.find("\nv "); at != std::string::npos; at = obj.find("\nv ", at + 1)) ++count;
    return count;
  };
  // RealTime makes each render type edit below build at once, so each download already holds the
  // new kind of tree.
  post("/api/edit", R"({"field":"refreshMode","value":1})");
  ASSERT_EQ(post("/api/edit", R"({"field":"renderType","value":1})")->status, 200);
  const std::string polygonal = download("obj");
  const std::string polygonalGlb = download("glb");
  const std::string polygonalLwo = download("lwo");
  ASSERT_EQ(post("/api/edit", R"({"field":"renderType","value":2})")->status, 200);
  // The polygonal tree is the measure here, so the limits hold for whatever size the default tree
  // has: over 12 times its points in OBJ, and over 8 times its bytes in GLB.
  EXPECT_GT(objPoints(download("obj")), 12 * objPoints(polygonal));
  EXPECT_GT(download("glb").size(), 8 * polygonalGlb.size());
  // The same points and polygons, as patches.
  EXPECT_EQ(download("lwo").size(), polygonalLwo.size());
  // Equal size shows that the LWO file was not refined; differing bytes show that its polygons did
  // change kind.
  EXPECT_NE(download("lwo"), polygonalLwo);
}

// The view shows a SubD tree as its downloads hold it, refined; the
// refinement follows the next build.
TEST_F(StudioServerTest, ASubDTreeIsShownRefinedAsItsDownloads) {
  const auto scenePoints = [this] {
    const auto response = client_->Get("/api/tree");
    EXPECT_TRUE(response && response->status == 200);
    // An answer too short to hold the length counts as 0 points. The braces give size_t, because
    // all returns of a lambda without a stated type must agree.
    if (!response || response->body.size() < 4) return std::size_t{0};
    const auto* bytes = reinterpret_cast<const unsigned char*>(response->body.data());
    // The highest byte is widened before the shift; as an int, a byte of 128 or more shifted by 24
    // would run into the sign bit.
    const std::size_t headerSize = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::size_t{bytes[3]} << 24;
    return nlohmann::json::parse(response->body.substr(4, headerSize))["pointCount"].get<std::size_t>();
  };
  const auto objPoints = [this] {
    const std::string obj = client_->Get("/api/download/tree.obj")->body;
    std::size_t count = 0;
    for (std::size_t at = obj.find("\nv "); at != std::string::npos; at = obj.find("\nv ", at + 1)) ++count;
    return count;
  };
  post("/api/edit", R"({"field":"refreshMode","value":1})");
  ASSERT_EQ(post("/api/edit", R"({"field":"renderType","value":1})")->status, 200);
  const std::size_t polygonal = scenePoints();
  ASSERT_EQ(post("/api/edit", R"({"field":"renderType","value":2})")->status, 200);
  const std::size_t refined = scenePoints();
  EXPECT_GT(refined, 12 * polygonal);
  EXPECT_EQ(refined, objPoints());
  ASSERT_EQ(post("/api/edit", R"({"field":"branches","value":12})")->status, 200);
  // Twelve branches give another tree, so an unchanged point count would mean that the view still
  // holds the refinement of the previous one. The next check ties the view to the download of the
  // new tree as well.
  EXPECT_NE(scenePoints(), refined) << "the refinement of the tree before";
  EXPECT_EQ(scenePoints(), objPoints());
  ASSERT_EQ(post("/api/edit", R"({"field":"renderType","value":1})")->status, 200);
  EXPECT_EQ(objPoints(), scenePoints());
  // Back on polygons, the view must drop the refinement too and not only the downloads.
  EXPECT_LT(scenePoints(), refined / 12);
}

// The .obj names the library the page asks for, and only a plain .mtl file.
TEST_F(StudioServerTest, TheObjDownloadNamesItsMaterialLibrary) {
  ASSERT_EQ(post("/api/edit", R"({"field":"renderType","value":1})")->status, 200);
  const std::string obj = client_->Get("/api/download/tree.obj?mtllib=oak-seed30.mtl")->body;
  // The newlines on both sides make this match a whole line, so the name stands there exactly as
  // it was asked for, with nothing added.
  EXPECT_NE(obj.find("\nmtllib oak-seed30.mtl\n"), std::string::npos);
  EXPECT_EQ(client_->Get("/api/download/tree.obj")->body.find("mtllib"), std::string::npos);
  const std::string mtl = client_->Get("/api/download/tree.mtl")->body;
  EXPECT_NE(mtl.find("\nnewmtl GC_trunk\n"), std::string::npos);
  // The refused names hold a path, have another extension, or have nothing before the extension.
  for (const char* bad : {"../oak.mtl", "oak.txt", ".mtl"}) {
    const auto response =
        client_->Get(("/api/download/tree.obj?mtllib=" + httplib::detail::encode_query_param(bad)).c_str());
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 400) << bad;
  }
}

// Goes through a preset's life: no picture before it exists, a default name when none is given, a
// file and a PNG once stored, and its values back on loading.
TEST_F(StudioServerTest, AddPresetStoresAPictureAndLoadsBack) {
  const auto thumbnail = [this](const std::string& name) {
    return client_->Get(("/api/presets/thumbnail.png?name=" + httplib::detail::encode_query_param(name)).c_str());
  };
  EXPECT_EQ(thumbnail("Preset 1")->status, 404);
  auto response = post("/api/press", R"({"id":32799})");
  ASSERT_TRUE(response);
  ASSERT_EQ(response->status, 200) << response->body;
  response = post("/api/press", R"({"id":32799,"name":"Oak"})");
  ASSERT_EQ(response->status, 200) << response->body;
  // The list is in name order and not in the order of adding: Oak was stored second and comes
  // first.
  nlohmann::json answer = nlohmann::json::parse(response->body);
  EXPECT_EQ(answer["presets"], nlohmann::json::parse(R"([{"name":"Oak","thumbnail":true},
                                                         {"name":"Preset 1","thumbnail":true}])"));
  EXPECT_TRUE(answer["shelfOpen"]);
  EXPECT_TRUE(std::filesystem::is_regular_file(presets_ + "/Oak.preset"));
  const auto picture = thumbnail("Oak");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->status, 200);
  // A PNG file starts with a non-ASCII byte followed by the letters PNG, hence the offset of 1.
  EXPECT_EQ(picture->body.substr(1, 3), "PNG");

  // Moves the value away from what the preset holds. Without this edit the 150 below would be
  // there whether or not loading worked.
  post("/api/edit", R"({"field":"branches","value":44})");
  response = post("/api/presets/load", R"({"name":"Oak"})");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200) << response->body;
  EXPECT_EQ(nlohmann::json::parse(response->body)["panel"]["values"]["32770"], 150);

  // Names that are no preset, or could name a file outside the folder.
  const struct {
    std::string body;
    int status;
  } refused[] = {
      {R"({"name":"Elm"})", 404},
      {R"({"name":"../Oak"})", 400},
      {R"({"name":".hidden"})", 400},
      {R"({"name":""})", 400},
      {R"({"name":7})", 400},
      {R"({})", 400},
  };
  for (const auto& r : refused) EXPECT_EQ(post("/api/presets/load", r.body)->status, r.status) << r.body;
  // A name already in use is a conflict (409), unlike a name that can never be used (400). The
  // picture route answers 404 in both of its cases, since it only looks something up.
  EXPECT_EQ(post("/api/press", R"({"id":32799,"name":"Oak"})")->status, 409);
  EXPECT_EQ(post("/api/press", R"({"id":32799,"name":"a/b"})")->status, 400);
  EXPECT_EQ(thumbnail("../Oak")->status, 404);
  EXPECT_EQ(thumbnail("")->status, 404);
  // 32770 is a value and not a button, so it cannot be pressed; a button has to be given by number
  // and not by its label.
  EXPECT_EQ(post("/api/press", R"({"id":32770})")->status, 400);
  EXPECT_EQ(post("/api/press", R"({"id":"About"})")->status, 400);
  EXPECT_EQ(state()["presets"].size(), 2u);
}

TEST_F(StudioServerTest, PresetsAreRenamedDeletedExportedAndImported) {
  const auto names = [this] {
    std::vector<std::string> found;
    // The state is kept in a variable because the loop refers into it: a reference into the
    // temporary that state() returns would dangle once the loop begins.
    const nlohmann::json shown = state();
    for (const auto& preset : shown["presets"]) found.push_back(preset["name"]);
    return found;
  };
  const auto exported = [this](const std::string& name) {
    return client_->Get(("/api/presets/export?name=" + httplib::detail::encode_query_param(name)).c_str());
  };
  ASSERT_EQ(post("/api/press", R"({"id":32799,"name":"Oak"})")->status, 200);
  ASSERT_EQ(post("/api/press", R"({"id":32799,"name":"Elm"})")->status, 200);
  // This copy of the exported text serves as the reference for the whole case: renaming must keep
  // it byte for byte, and after the deletion it is the only source from which the preset is
  // imported again.
  const auto oak = exported("Oak");
  ASSERT_TRUE(oak);
  ASSERT_EQ(oak->status, 200);
  EXPECT_EQ(oak->body.rfind("grovecraft-preset 1\n", 0), 0u);

  auto response = post("/api/presets/rename", R"({"name":"Oak","to":"Old oak"})");
  ASSERT_EQ(response->status, 200) << response->body;
  EXPECT_EQ(names(), (std::vector<std::string>{"Elm", "Old oak"}));
  EXPECT_EQ(exported("Old oak")->body, oak->body);
  // Index 1 is "Old oak", which sorts after "Elm".
  EXPECT_TRUE(state()["presets"][1]["thumbnail"]) << "the picture goes with the record";

  ASSERT_EQ(post("/api/presets/delete", R"({"name":"Old oak"})")->status, 200);
  EXPECT_EQ(names(), (std::vector<std::string>{"Elm"}));
  EXPECT_EQ(exported("Old oak")->status, 404);

  // Built as a JSON object because the preset text has line breaks, which dump() escapes.
  response = post("/api/presets/import", nlohmann::json{{"name", "Oak"}, {"text", oak->body}}.dump());
  ASSERT_EQ(response->status, 200) << response->body;
  EXPECT_EQ(exported("Oak")->body, oak->body);
  EXPECT_EQ(post("/api/presets/load", R"({"name":"Oak"})")->status, 200);

  // Refusals change nothing.
  const struct {
    std::string path;
    std::string body;
    int status;
  } refused[] = {
      {"/api/presets/rename", R"({"name":"Oak","to":"Elm"})", 409},
      {"/api/presets/rename", R"({"name":"Ash","to":"Birch"})", 404},
      {"/api/presets/rename", R"({"name":"Oak","to":"../x"})", 400},
      {"/api/presets/rename", R"({"name":"Oak"})", 400},
      {"/api/presets/delete", R"({"name":"Ash"})", 404},
      {"/api/presets/delete", R"({"name":"../Oak"})", 400},
      {"/api/presets/import", R"({"name":"Elm","text":"grovecraft-preset 1\n"})", 409},
      {"/api/presets/import", R"({"name":"Ash","text":"grovecraft-preset 1\ntitle x\n"})", 400},
      {"/api/presets/import", R"({"name":"Ash"})", 400},
      {"/api/presets/import", R"({"name":".Ash","text":""})", 400},
  };
  for (const auto& r : refused) {
    response = post(r.path, r.body);
    EXPECT_EQ(response->status, r.status) << r.path << ' ' << r.body << ": " << response->body;
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"Elm", "Oak"}));
  EXPECT_NE(post("/api/presets/import", R"({"name":"Ash","text":"nonsense\n"})")->body.find("Ash.preset"),
            std::string::npos)
      << "the refusal names the file";
}

// A preset keeps the leaves it was added with, as the command's presets do:
// loaded, it brings them (or turns leaves off), and its leaf file goes with
// it when it is renamed or deleted.
TEST_F(StudioServerTest, APresetKeepsItsLeaves) {
  const auto leafFile = [this](const std::string& name) { return presets_ + "/" + name + ".leaves.json"; };
  const auto shownLeaves = [this] { return state()["leaves"]; };
  // Finds a leaf field by its name, wherever it stands in the list. An absent field gives JSON
  // null, so the comparison fails instead of throwing.
  const auto field = [](const nlohmann::json& leaves, const std::string& name) {
    for (const auto& f : leaves["fields"]) {
      if (f["name"] == name) return f["value"];
    }
    return nlohmann::json();
  };
  ASSERT_EQ(post("/api/edit", R"({"field":"renderType","value":"Polygonal"})")->status, 200);
  ASSERT_EQ(post("/api/leaves", R"({"kind":"needle"})")->status, 200);
  ASSERT_EQ(post("/api/leaves", R"({"field":"leaves.whorl","value":5})")->status, 200);
  ASSERT_EQ(post("/api/press", R"({"id":32799,"name":"Pine"})")->status, 200);
  // With leaves off, the next preset is stored without a leaf file. Loading it must still turn
  // leaves off, not leave those of the preset loaded before.
  ASSERT_EQ(post("/api/leaves", R"({"kind":"none"})")->status, 200);
  ASSERT_EQ(post("/api/press", R"({"id":32799,"name":"Bare"})")->status, 200);
  ASSERT_TRUE(std::filesystem::is_regular_file(leafFile("Pine")));
  EXPECT_FALSE(std::filesystem::exists(leafFile("Bare")));
  const std::string bareTree = client_->Get("/api/tree")->body;

  ASSERT_EQ(post("/api/presets/load", R"({"name":"Pine"})")->status, 200);
  nlohmann::json leaves = shownLeaves();
  EXPECT_EQ(leaves["kind"], "needle");
  EXPECT_EQ(field(leaves, "leaves.whorl"), 5);
  EXPECT_NE(client_->Get("/api/tree")->body, bareTree) << "the tree shown has the preset's leaves";
  ASSERT_EQ(post("/api/presets/load", R"({"name":"Bare"})")->status, 200);
  EXPECT_EQ(shownLeaves()["kind"], "none");
  // The bytes saved before Pine was loaded come back exactly, so no trace of its leaves stays on
  // the tree.
  EXPECT_TRUE(client_->Get("/api/tree")->body == bareTree);

  ASSERT_EQ(post("/api/presets/rename", R"({"name":"Pine","to":"Fir"})")->status, 200);
  EXPECT_FALSE(std::filesystem::exists(leafFile("Pine")));
  ASSERT_EQ(post("/api/presets/load", R"({"name":"Fir"})")->status, 200);
  // The value 5 was set for Pine, so finding it under Fir shows that the leaf file moved along and
  // was not just removed.
  EXPECT_EQ(field(shownLeaves(), "leaves.whorl"), 5);
  ASSERT_EQ(post("/api/presets/delete", R"({"name":"Fir"})")->status, 200);
  EXPECT_FALSE(std::filesystem::exists(leafFile("Fir")));

  // A damaged leaf file refuses the load, naming the file.
  std::ofstream(leafFile("Bare")) << R"({"leaves.size": "huge"})";
  const auto damaged = post("/api/presets/load", R"({"name":"Bare"})");
  EXPECT_EQ(damaged->status, 409);
  EXPECT_NE(damaged->body.find("Bare.leaves.json"), std::string::npos) << damaged->body;
}

TEST_F(StudioServerTest, ACrownSentByThePageReplacesTheCrownAndBuilds) {
  std::ifstream in(std::string(GC_SOURCE_DIR) + "/samples/tall.obj");
  // The parentheses around the first iterator keep the line from being read as a function
  // declaration.
  const std::string tall((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string roundCrown = client_->Get("/api/crown")->body;
  const int builds = state()["build"]["count"];
  // Refused are another file type, a name with a path, a vertex with only two coordinates, and a
  // body without the text. The crown and its name must be the old ones afterwards.
  const struct {
    nlohmann::json body;
    int status;
  } refused[] = {
      {{{"name", "tall.glb"}, {"text", tall}}, 400},
      {{{"name", "../tall.obj"}, {"text", tall}}, 400},
      {{{"name", "bad.obj"}, {"text", "v 1 2\nf 1 2 3\n"}}, 400},
      {{{"name", "tall.obj"}}, 400},
  };
  for (const auto& r : refused) EXPECT_EQ(post("/api/crown", r.body.dump())->status, r.status) << r.body.dump();
  EXPECT_EQ(client_->Get("/api/crown")->body, roundCrown);
  EXPECT_EQ(state()["crowns"], nlohmann::json::parse(R"(["round"])"));

  // The extension is accepted in capitals, and the crown is listed without it, in the spelling it
  // was sent with.
  const auto response = post("/api/crown", nlohmann::json{{"name", "Tall.OBJ"}, {"text", tall}}.dump());
  ASSERT_EQ(response->status, 200) << response->body;
  const nlohmann::json answer = nlohmann::json::parse(response->body);
  EXPECT_EQ(answer["crowns"], nlohmann::json::parse(R"(["Tall"])"));
  // The mode is Manual after the reset, so this build comes from the new crown and not from
  // RealTime.
  EXPECT_EQ(answer["build"]["count"], builds + 1);
  EXPECT_TRUE(answer["build"]["accepted"]);
  EXPECT_NE(client_->Get("/api/crown")->body, roundCrown);
}

TEST_F(StudioServerTest, AboutShowsTheToolsMessageOnce) {
  const auto response = post("/api/press", R"({"id":32769})");
  ASSERT_TRUE(response);
  const nlohmann::json messages = nlohmann::json::parse(response->body)["messages"];
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0]["lines"][0], "Grovecraft 1.5");
  // The message went out with the answer to the press, and a later state no longer holds it, so
  // the page does not show it twice.
  EXPECT_TRUE(state()["messages"].empty());
}

// A browser lets a script from another site read an answer only when such headers permit it, so
// their absence keeps the state from being read there.
TEST_F(StudioServerTest, SendsNoCrossOriginHeaders) {
  const auto response = client_->Get("/api/state", {{"Origin", "http://rebinding.example"}});
  ASSERT_TRUE(response);
  for (const auto& [name, value] : response->headers) {
    EXPECT_EQ(name.rfind("Access-Control-", 0), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace gc::cli

namespace gc::cli {
namespace {

// The tree scene's header and whether it holds a surface.
nlohmann::json sceneHeader(const std::string& bytes) {
  std::uint32_t length = 0;
  // Copied instead of read through a cast pointer, since the string's bytes need not be aligned
  // for a 32-bit number.
  std::memcpy(&length, bytes.data(), 4);
  return nlohmann::json::parse(bytes.substr(4, length));
}

bool hasSurface(const nlohmann::json& header, const std::string& name) {
  // A surface that is listed but has no triangles counts as absent, which is what the check with a
  // density of 0 relies on.
  for (const auto& surface : header["surfaces"]) {
    if (surface["name"] == name && surface["triangleIndices"].get<int>() > 0) return true;
  }
  return false;
}

// Leaves are added on top of the last built tree. The case compares the dressed tree with the bare
// one, then tries a density of 0, refused edits, the pictures and a new build, and ends with
// leaves off.
TEST_F(StudioServerTest, LeavesDressTheLastTreeWithoutABuild) {
  ASSERT_EQ(post("/api/edit", R"({"field":"renderType","value":"Polygonal"})")->status, 200);
  ASSERT_EQ(post("/api/rebuild", "{}")->status, 200);
  const nlohmann::json before = state();
  EXPECT_EQ(before["leaves"]["kind"], "none");
  const std::string bare = client_->Get("/api/tree")->body;
  EXPECT_FALSE(sceneHeader(bare).contains("uvs"));

  auto response = post("/api/leaves", R"({"kind":"round"})");
  ASSERT_EQ(response->status, 200) << response->body;
  nlohmann::json answer = nlohmann::json::parse(response->body);
  EXPECT_EQ(answer["build"]["count"], before["build"]["count"]);
  EXPECT_EQ(answer["leaves"]["kind"], "round");
  EXPECT_EQ(answer["leaves"]["fields"][0]["name"], "leaves.density");
  const std::string dressed = client_->Get("/api/tree")->body;
  const nlohmann::json header = sceneHeader(dressed);
  EXPECT_TRUE(hasSurface(header, "GC_leaf"));
  EXPECT_EQ(header["uvs"], true);
  // The tool's points come first, as they were.
  const auto pointsOf = [](const std::string& bytes, std::size_t count) {
    std::uint32_t length = 0;
    std::memcpy(&length, bytes.data(), 4);
    // Skips the length and the header, then takes 12 bytes per point: 100 points are the 1200
    // bytes after them.
    return bytes.substr(4 + length, 12 * count);
  };
  const std::size_t bareCount = sceneHeader(bare)["pointCount"];
  EXPECT_GT(header["pointCount"].get<std::size_t>(), bareCount);
  // Only the bare tree's number of points is compared, so the leaf points have to follow the
  // tool's and may not be mixed in.
  EXPECT_TRUE(pointsOf(dressed, bareCount) == pointsOf(bare, bareCount));

  // A field edit dresses the same tree again; no leaves without density.
  response = post("/api/leaves", R"({"field":"leaves.density","value":0})");
  ASSERT_EQ(response->status, 200) << response->body;
  EXPECT_FALSE(hasSurface(sceneHeader(client_->Get("/api/tree")->body), "GC_leaf"));
  // A refused edit changes nothing.
  response = post("/api/leaves", R"({"field":"leaves.density","value":-4})");
  EXPECT_EQ(response->status, 400);
  EXPECT_NE(response->body.find("leaves.density"), std::string::npos);
  EXPECT_EQ(post("/api/leaves", R"({"kind":"oak"})")->status, 400);
  // The density is still the 0 set above, so neither the negative value nor the unknown kind
  // replaced it.
  EXPECT_EQ(state()["leaves"]["fields"][0]["value"], 0.0);

  // The pictures, and the download with its leaf material.
  ASSERT_EQ(post("/api/leaves", R"({"kind":"palm"})")->status, 200);
  for (const char* picture : {"/api/leaves/leaf.png", "/api/leaves/bark.png"}) {
    const auto png = client_->Get(picture);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->status, 200);
    EXPECT_EQ(png->body.substr(1, 3), "PNG") << picture;
  }
  const std::string glb = client_->Get("/api/download/tree.glb")->body;
  // In glTF the MASK mode cuts the leaf's outline out of its picture by the alpha channel.
  EXPECT_NE(glb.find("\"alphaMode\":\"MASK\""), std::string::npos);

  // A build keeps the leaves on the new tree; "none" gives back the tool's tree.
  ASSERT_EQ(post("/api/edit", R"({"field":"branches","value":60})")->status, 200);
  // The mode is still Manual, so the branch edit is only stored; without this rebuild the old tree
  // would be checked again.
  ASSERT_EQ(post("/api/rebuild", "{}")->status, 200);
  EXPECT_TRUE(hasSurface(sceneHeader(client_->Get("/api/tree")->body), "GC_leaf"));
  ASSERT_EQ(post("/api/leaves", R"({"kind":"none"})")->status, 200);
  const nlohmann::json off = sceneHeader(client_->Get("/api/tree")->body);
  EXPECT_FALSE(hasSurface(off, "GC_leaf"));
  EXPECT_FALSE(off.contains("uvs"));
}

}  // namespace
}  // namespace gc::cli
