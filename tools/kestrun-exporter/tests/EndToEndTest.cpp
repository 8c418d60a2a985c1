// SPDX-License-Identifier: GPL-3.0-or-later
// The built kestrun-exporter as a child process, serving in-process test servers on 127.0.0.1,
// scraped over HTTP on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kestrun/testserver/TestServer.h"

#ifndef KESTRUN_EXPORTER_EXECUTABLE
#error "KESTRUN_EXPORTER_EXECUTABLE must name the kestrun-exporter executable"
#endif

namespace kestrun::exporter {
namespace {

using namespace std::chrono_literals;
using testserver::Config;
using testserver::Game;
using testserver::TestServer;

struct Reply {
    int status = 0;
    std::string body;
};

// One HTTP/1.0 request to 127.0.0.1:port and its whole answer, within two seconds.
Reply http(std::uint16_t port, const std::string& method, const std::string& target) {
    Reply reply;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return reply;
    timeval wait{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string text;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request =
            method + " " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n";
        if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
            char block[65536];
            for (ssize_t n; (n = recv(fd, block, sizeof block, 0)) > 0;)
                text.append(block, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    if (text.starts_with("HTTP/1.") && text.size() > 12)
        reply.status = std::atoi(text.c_str() + 9);
    if (const std::size_t end = text.find("\r\n\r\n"); end != std::string::npos)
        reply.body = text.substr(end + 4);
    return reply;
}

// The exporter, started on a port the system chooses, read from the line it prints; stopped by
// SIGTERM at the end.
class ExporterProcess {
public:
    ExporterProcess(const std::string& serversFile, std::vector<std::string> extra = {}) {
        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            return;
        std::vector<std::string> arguments = {KESTRUN_EXPORTER_EXECUTABLE,
                                              "--servers",
                                              serversFile,
                                              "--web.listen-address",
                                              "127.0.0.1:0",
                                              "--timeout",
                                              "0.5"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        pid_ = fork();
        if (pid_ == 0) {
            dup2(pipeFds[1], STDERR_FILENO);
            std::vector<char*> argv;
            for (std::string& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(pipeFds[1]);
        err_ = pipeFds[0];
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        const std::regex listening("listening on 127\\.0\\.0\\.1:([0-9]+)");
        while (port_ == 0 && std::chrono::steady_clock::now() < deadline) {
            readSome(100ms);
            std::smatch match;
            if (std::regex_search(output_, match, listening))
                port_ = static_cast<std::uint16_t>(std::stoi(match[1]));
        }
    }
    ~ExporterProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        if (err_ >= 0)
            close(err_);
    }
    ExporterProcess(const ExporterProcess&) = delete;
    ExporterProcess& operator=(const ExporterProcess&) = delete;

    std::uint16_t port() const { return port_; }
    void signal(int number) const { kill(pid_, number); }
    // What it printed on stderr so far.
    const std::string& output() {
        readSome(0ms);
        return output_;
    }
    Reply get(const std::string& target) const { return http(port_, "GET", target); }

    // The metrics once `line` is among them, or the last metrics after `limit`.
    std::string metricsWith(const std::string& line, std::chrono::milliseconds limit = 8s) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::string body;
        do {
            body = get("/metrics").body;
            if (body.find("\n" + line + "\n") != std::string::npos)
                return body;
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return body;
    }

private:
    void readSome(std::chrono::milliseconds wait) {
        pollfd entry{err_, POLLIN, 0};
        while (poll(&entry, 1, static_cast<int>(wait.count())) > 0) {
            char block[4096];
            const ssize_t n = read(err_, block, sizeof block);
            if (n <= 0)
                return;
            output_.append(block, static_cast<std::size_t>(n));
            wait = 0ms;
        }
    }

    pid_t pid_ = -1;
    int err_ = -1;
    std::uint16_t port_ = 0;
    std::string output_;
};

class ExporterEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("kestrun-exporter-test-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string writeServers(const std::string& text) {
        const std::filesystem::path path = dir_ / "servers.txt";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path.string();
    }

    static std::string line(const TestServer& server, const char* type, const char* labels = "") {
        return "127.0.0.1:" + std::to_string(server.port()) + ":" + type + " " + labels + "\n";
    }
    static std::string up(const TestServer& server, const char* game, int value,
                          const char* labels = "") {
        return "kestrun_up{server=\"127.0.0.1:" + std::to_string(server.port()) + "\",game=\"" +
               game + "\"" + labels + "} " + std::to_string(value);
    }

    std::filesystem::path dir_;
};

Config game(Game which) {
    return testserver::demoConfig(which);
}

// The last answer's time of a server, as the metrics give it.
std::optional<std::string> lastAnswer(const std::string& metrics, std::uint16_t port) {
    const std::regex series("kestrun_last_answer_timestamp_seconds\\{server=\"127\\.0\\.0\\.1:" +
                            std::to_string(port) + "\"[^}]*\\} ([0-9.]+)");
    std::smatch match;
    if (!std::regex_search(metrics, match, series))
        return std::nullopt;
    return match[1];
}

TEST_F(ExporterEndToEnd, AServerThatStopsGoesDownAndKeepsItsLastAnswer) {
    TestServer quake3(game(Game::Quake3));
    auto darkPlaces = std::make_unique<TestServer>(game(Game::DarkPlaces));
    const TestServer& dp = *darkPlaces;
    const std::uint16_t dpPort = dp.port();
    const std::string dpLine = up(dp, "dp", 1);
    ExporterProcess exporter(writeServers(line(quake3, "q3") + line(dp, "dp")),
                             {"--interval", "2"});
    ASSERT_NE(exporter.port(), 0) << exporter.output();
    std::string metrics = exporter.metricsWith(dpLine);
    EXPECT_NE(metrics.find(up(quake3, "q3", 1)), std::string::npos) << metrics;
    ASSERT_NE(metrics.find(dpLine), std::string::npos) << metrics;
    const std::optional<std::string> answeredAt = lastAnswer(metrics, dpPort);
    ASSERT_TRUE(answeredAt) << metrics;

    const std::string down =
        "kestrun_up{server=\"127.0.0.1:" + std::to_string(dpPort) + "\",game=\"dp\"} 0";
    darkPlaces.reset();
    metrics = exporter.metricsWith(down);
    EXPECT_NE(metrics.find(down), std::string::npos) << metrics;
    EXPECT_NE(metrics.find(up(quake3, "q3", 1)), std::string::npos) << metrics;
    EXPECT_EQ(lastAnswer(metrics, dpPort), answeredAt) << "the last answer's time stays";
}

TEST_F(ExporterEndToEnd, ScrapesOnlyReadTheLastResults) {
    TestServer quake3(game(Game::Quake3));
    TestServer darkPlaces(game(Game::DarkPlaces));
    ExporterProcess exporter(writeServers(line(quake3, "q3") + line(darkPlaces, "dp")));
    ASSERT_NE(exporter.port(), 0) << exporter.output();
    exporter.metricsWith(up(darkPlaces, "dp", 1));
    exporter.metricsWith(up(quake3, "q3", 1));
    // Twenty scrapes within the interval of 10 s: the first round's one request each, no more.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(exporter.get("/metrics").status, 200);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(quake3.requests().size(), 1u);
    EXPECT_EQ(darkPlaces.requests().size(), 1u);
    const std::string metrics = exporter.get("/metrics").body;
    EXPECT_NE(metrics.find("\nkestrun_exporter_requests_total 2\n"), std::string::npos) << metrics;
    EXPECT_NE(metrics.find("\nkestrun_exporter_rounds_total 1\n"), std::string::npos) << metrics;
}

TEST_F(ExporterEndToEnd, AProbeAnswersForAConfiguredServerOnly) {
    TestServer quake3(game(Game::Quake3));
    TestServer elsewhere(game(Game::Quake3));
    ExporterProcess exporter(writeServers(line(quake3, "q3", "name=\"CTF\"")));
    ASSERT_NE(exporter.port(), 0) << exporter.output();
    exporter.metricsWith(up(quake3, "q3", 1, ",name=\"CTF\""));

    struct Case {
        std::string target;
        int status;
    };
    const std::string elsewhereAddress = "127.0.0.1:" + std::to_string(elsewhere.port());
    const Case cases[] = {
        {"/probe?target=CTF", 200},
        {"/probe?target=127.0.0.1:" + std::to_string(quake3.port()), 200},
        {"/probe?target=" + elsewhereAddress, 404},
        {"/probe?target=" + elsewhereAddress + ":q3", 404},
        {"/probe?target=ctf", 404},
        {"/probe", 400},
        {"/nothing", 404},
    };
    for (const Case& c : cases) {
        const Reply reply = exporter.get(c.target);
        EXPECT_EQ(reply.status, c.status) << c.target;
        if (c.status == 200) {
            EXPECT_NE(reply.body.find(up(quake3, "q3", 1, ",name=\"CTF\"")), std::string::npos)
                << reply.body;
        }
    }
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(elsewhere.requests().empty()) << "an address outside the file was asked";
    EXPECT_EQ(http(exporter.port(), "POST", "/metrics").status, 405);
    EXPECT_EQ(http(exporter.port(), "GET", "/-/reload").status, 405);
    EXPECT_EQ(exporter.get("/").status, 200);
    EXPECT_NE(exporter.get("/").body.find("href=\"/metrics\""), std::string::npos);
}

TEST_F(ExporterEndToEnd, AReloadAddsServersAndKeepsTheResultsOfThoseThatStay) {
    TestServer first(game(Game::Quake3));
    TestServer second(game(Game::DarkPlaces));
    TestServer third(game(Game::QuakeWorld));
    const std::string file = writeServers(line(first, "q3"));
    ExporterProcess exporter(file);
    ASSERT_NE(exporter.port(), 0) << exporter.output();
    std::string metrics = exporter.metricsWith(up(first, "q3", 1));
    const std::optional<std::string> firstAnswer = lastAnswer(metrics, first.port());
    ASSERT_TRUE(firstAnswer) << metrics;

    struct Step {
        const char* how;
        std::string text;
        std::string appears;
    };
    const Step steps[] = {
        {"SIGHUP", line(first, "q3") + line(second, "dp", "group=\"EU\""),
         up(second, "dp", 1, ",group=\"EU\"")},
        {"POST", line(first, "q3") + line(second, "dp", "group=\"EU\"") + line(third, "qw"),
         up(third, "qw", 1)},
    };
    for (const Step& step : steps) {
        writeServers(step.text);
        if (std::string(step.how) == "SIGHUP")
            exporter.signal(SIGHUP);
        else
            EXPECT_EQ(http(exporter.port(), "POST", "/-/reload").status, 200);
        metrics = exporter.metricsWith(step.appears);
        EXPECT_NE(metrics.find(step.appears), std::string::npos) << step.how << metrics;
        EXPECT_EQ(lastAnswer(metrics, first.port()), firstAnswer) << step.how;
        EXPECT_EQ(first.requests().size(), 1u) << step.how << ": a reload asked again";
    }

    // A bad file keeps the servers, and says so.
    writeServers(line(first, "q3") + "nonsense:port\n");
    const Reply refused = http(exporter.port(), "POST", "/-/reload");
    EXPECT_EQ(refused.status, 500);
    EXPECT_NE(refused.body.find("line 2"), std::string::npos) << refused.body;
    metrics = exporter.get("/metrics").body;
    EXPECT_NE(metrics.find(up(third, "qw", 1)), std::string::npos) << metrics;
    EXPECT_NE(metrics.find("\nkestrun_exporter_config_last_reload_successful 0\n"),
              std::string::npos);
    EXPECT_NE(exporter.output().find("the servers stay as they were"), std::string::npos)
        << exporter.output();
}

// promtool's own reading of a scrape, hostile names and all.
TEST_F(ExporterEndToEnd, PromtoolAcceptsTheMetrics) {
    if (access("/usr/bin/promtool", X_OK) != 0)
        GTEST_SKIP() << "no /usr/bin/promtool";
    Config hostile = game(Game::Quake3);
    hostile.keys = {{"sv_hostname", "^1x\"}\\\n\xFF"},
                    {"mapname", "q3dm\"1"},
                    {"sv_maxclients", "8"},
                    {"g_humanplayers", "0"}};
    TestServer quake3(hostile);
    TestServer silent(game(Game::DarkPlaces));
    silent.stop();
    ExporterProcess exporter(writeServers(
        line(quake3, "q3", "name=\"a \\\"b\\\" \\\\\" group=\"\xE9\"") + line(silent, "auto")));
    ASSERT_NE(exporter.port(), 0) << exporter.output();
    exporter.metricsWith("kestrun_exporter_rounds_total 1");
    const std::string metrics = exporter.get("/metrics").body;
    ASSERT_NE(metrics.find("kestrun_server_info{"), std::string::npos) << metrics;
    const std::filesystem::path scraped = dir_ / "metrics.txt";
    std::ofstream(scraped, std::ios::binary) << metrics;
    const std::string command = "/usr/bin/promtool check metrics < " + scraped.string() + " 2>&1";
    FILE* check = popen(command.c_str(), "r");
    ASSERT_NE(check, nullptr);
    std::string said;
    char block[4096];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, check)) > 0;)
        said.append(block, n);
    EXPECT_EQ(pclose(check), 0) << said << metrics;
    EXPECT_EQ(said, "") << metrics;
}

} // namespace
} // namespace kestrun::exporter
