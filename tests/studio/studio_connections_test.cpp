// The studio's program as browsers and other programs reach it: slow and
// idle clients, a port already taken, and its end on a signal.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>

#include "studio/server/loopback_http_server.h"
#include "studio/running_studio.h"

#ifdef GC_COMMAND_PATH

namespace gc::cli {
namespace {

namespace fs = std::filesystem;
using studio_testing::Clock;
using studio_testing::RunningStudio;
using namespace std::chrono_literals;

// A socket connected to 127.0.0.1:port, or -1.
int connectToStudio(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void sendText(int fd, const std::string& text) { ::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }

// Whether the server closes the connection before deadline; an answer sent
// before closing (a refusal) is read and dropped.
bool closedByServerBefore(int fd, Clock::time_point deadline) {
  char buffer[1024];
  while (Clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 50) <= 0) continue;
    if (::recv(fd, buffer, sizeof buffer, 0) <= 0) return true;
  }
  return false;
}

// A studio over the round sample crown in a folder of its own, which holds
// its presets folder and is its working folder.
class StudioConnectionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/grovecraft-studio-connections-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    folder_ = folder;
    fs::create_directory(presets());
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path presets() const { return folder_ / "presets"; }

  std::unique_ptr<RunningStudio> start(const std::string& port = "0") {
    auto studio = std::make_unique<RunningStudio>(
        GC_COMMAND_PATH, std::vector<std::string>{GC_SOURCE_DIR "/samples/round.obj", "--port", port, "--presets",
                                                  presets().string()},
        folder_);
    return studio;
  }

  static std::string host(int port) { return "127.0.0.1:" + std::to_string(port); }

  // Every file the studio could have written: in its folder, its presets
  // folder included.
  std::vector<std::string> filesWritten() const {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
      if (!entry.is_directory()) files.push_back(entry.path().string());
    }
    return files;
  }

  fs::path folder_;
};

TEST_F(StudioConnectionsTest, SlowAndIdleClientsLeaveRoomForOthersAndAreCutOff) {
  auto studio = start();
  ASSERT_GT(studio->port(), 0) << studio->error();
  const int port = studio->port();
  // More of each kind than the library's own pool has threads (one per
  // core, at least 8), all within the server's connection limit.
  const std::size_t perKind = std::min<std::size_t>(std::max(8u, std::thread::hardware_concurrency()) + 4,
                                                    (LoopbackHttpServer::kMostConnections - 8) / 3);
  const struct {
    const char* kind;
    std::string opening;  // sent at once; then one byte at a time if trickling
    bool trickles;
  } kinds[] = {
      {"idle", "", false},
      {"trickling its headers", "GET /api/state HTTP/1.1\r\nHost: " + host(port) + "\r\nX-Slow: ", true},
      {"trickling its body",
       "POST /api/edit HTTP/1.1\r\nHost: " + host(port) +
           "\r\nContent-Type: application/json\r\nContent-Length: 1000\r\n\r\n",
       true},
  };
  struct Slow {
    const char* kind;
    int fd;
    bool trickles;
  };
  std::vector<Slow> slow;
  for (const auto& k : kinds) {
    for (std::size_t n = 0; n < perKind; ++n) {
      const int fd = connectToStudio(port);
      ASSERT_GE(fd, 0) << k.kind;
      sendText(fd, k.opening);
      slow.push_back({k.kind, fd, k.trickles});
    }
  }
  // Their requests would take far longer than this to arrive: the server
  // must neither wait for them nor let them keep others out meanwhile.
  const Clock::time_point trickleEnd = Clock::now() + 40s;
  std::atomic<bool> done = false;
  std::thread trickle([&] {
    while (!done && Clock::now() < trickleEnd) {
      for (const Slow& s : slow) {
        if (s.trickles) sendText(s.fd, "a");
      }
      std::this_thread::sleep_for(250ms);
    }
  });
  std::this_thread::sleep_for(500ms);

  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(60s);
  client.set_read_timeout(60s);
  const auto response = client.Get("/api/state");
  EXPECT_TRUE(Clock::now() < trickleEnd) << "answered only once the slow clients were done";
  ASSERT_TRUE(response) << httplib::to_string(response.error());
  EXPECT_EQ(response->status, 200);

  for (const auto& k : kinds) {
    const auto left = std::count_if(slow.begin(), slow.end(), [&](const Slow& s) {
      return s.kind == k.kind && !closedByServerBefore(s.fd, trickleEnd);
    });
    EXPECT_EQ(left, 0) << "connections " << k.kind << " the server kept open";
  }
  done = true;
  trickle.join();
  for (const Slow& s : slow) ::close(s.fd);
}

TEST_F(StudioConnectionsTest, APortInUseIsRefusedWithAHint) {
  auto first = start();
  ASSERT_GT(first->port(), 0) << first->error();
  // A listener that lets others share its port, as a server built on the
  // library's default options does.
  const int sharing = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int yes = 1;
  ::setsockopt(sharing, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(sharing, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(sharing, 8), 0);
  ASSERT_EQ(::getsockname(sharing, reinterpret_cast<sockaddr*>(&address), &length), 0);

  const struct {
    const char* holder;
    int port;
  } cases[] = {
      {"another studio", first->port()},
      {"a listener that allows sharing", ntohs(address.sin_port)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.holder);
    auto second = start(std::to_string(c.port));
    EXPECT_EQ(second->port(), 0) << "the second studio started on a port in use";
    const std::optional<int> status = second->endBy(Clock::now() + 60s);
    ASSERT_TRUE(status) << "the second studio kept running";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 2);
    const std::string error = second->error();
    EXPECT_NE(error.find("127.0.0.1:" + std::to_string(c.port)), std::string::npos) << error;
    EXPECT_NE(error.find("--port 0"), std::string::npos) << error;
  }
  ::close(sharing);
  // The first studio still answers.
  httplib::Client client("127.0.0.1", first->port());
  const auto response = client.Get("/api/progress");
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 200);
}

TEST_F(StudioConnectionsTest, SigtermDuringABuildEndsTheStudioWithoutFinishingIt) {
  auto studio = start();
  ASSERT_GT(studio->port(), 0) << studio->error();
  httplib::Client client("127.0.0.1", studio->port());
  client.set_read_timeout(60s);
  // A tree that takes a while (Manual mode: stored, not built yet; the tool
  // remakes the tree when the render type changes, so that comes first).
  for (const char* edit : {R"({"field":"renderType","value":"Polygonal"})", R"({"field":"branches","value":20000})",
                           R"({"field":"segments","value":25})"}) {
    const auto response = client.Post("/api/edit", edit, "application/json");
    ASSERT_TRUE(response && response->status == 200) << edit << ": " << httplib::to_string(response.error());
  }
  std::atomic<bool> answered = false;
  std::thread rebuild([&] {
    httplib::Client builder("127.0.0.1", studio->port());
    builder.set_read_timeout(300s);
    answered = static_cast<bool>(builder.Post("/api/rebuild", "{}", "application/json"));
  });
  bool building = false;
  const Clock::time_point waitLimit = Clock::now() + 60s;
  while (!building && !answered && Clock::now() < waitLimit) {
    const auto progress = client.Get("/api/progress");
    building = progress && nlohmann::json::parse(progress->body)["building"].get<bool>();
  }
  if (!building) {
    rebuild.join();
    FAIL() << "the build ended before the test saw it running";
  }
  studio->signal(SIGTERM);
  const std::optional<int> status = studio->endBy(Clock::now() + 60s);
  rebuild.join();
  ASSERT_TRUE(status) << "the studio did not end";
  ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
  EXPECT_EQ(WEXITSTATUS(*status), 0);
  EXPECT_FALSE(answered) << "the build was finished and answered";
  EXPECT_EQ(filesWritten(), std::vector<std::string>{});
  EXPECT_EQ(studio->error(), "");
}

TEST_F(StudioConnectionsTest, StopsAtOnceWithConnectionsOpen) {
  // Well below the idle time and the request time, after which the server
  // would have closed these connections on its own.
  constexpr auto kPromptly = LoopbackHttpServer::kIdleTime / 2;
  const struct {
    const char* connection;
    bool answered;  // a request answered on it, then kept alive
  } cases[] = {{"an idle keep-alive connection", true}, {"a request still arriving", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.connection);
    auto studio = start();
    ASSERT_GT(studio->port(), 0) << studio->error();
    const int fd = connectToStudio(studio->port());
    ASSERT_GE(fd, 0);
    if (c.answered) {
      sendText(fd, "GET /api/progress HTTP/1.1\r\nHost: " + host(studio->port()) + "\r\n\r\n");
      char reply[16] = {};
      ASSERT_GT(::recv(fd, reply, sizeof reply - 1, 0), 12);
      EXPECT_EQ(std::string(reply).substr(0, 12), "HTTP/1.1 200");
    } else {
      sendText(fd, "GET /api/progress HTTP/1.1\r\nHost: ");
    }
    studio->signal(SIGTERM);
    const std::optional<int> status = studio->endBy(Clock::now() + kPromptly);
    ASSERT_TRUE(status) << "the open connection held the studio up";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    ::close(fd);
  }
}

}  // namespace
}  // namespace gc::cli

#endif
