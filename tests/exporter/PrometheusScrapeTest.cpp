// SPDX-License-Identifier: GPL-3.0-or-later
// Debian's Prometheus scraping kestrun-exporter, which asks two test servers on 127.0.0.1: both
// are up, then one stops and is down, and the alerting rules' "down" rule (its `for` shortened)
// fires for it alone. promtool accepts the exporter's output, in which every metric the rules and
// the dashboard query is found. Every process ends with the test, also when it fails.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "kestrun/testserver/TestServer.h"
#include "support/ChildProcess.h"
#include "support/Daemon.h"
#include "support/HttpClient.h"
#include "support/JsonReader.h"

namespace kestrun::exporter::test {
namespace {

using namespace std::chrono_literals;
using query::test::Json;
using testserver::Config;
using testserver::Game;
using testserver::TestServer;

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Asks `check` every 200 ms until it holds or `limit` has passed.
bool eventually(const std::function<bool()>& check, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (check())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(200ms);
    }
}

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "kestrun-prometheus-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The rules as installed, but KestrunServerDown's two minutes shortened to what a test can wait.
std::string rulesWithShortDown() {
    std::string rules = readFile(KESTRUN_ALERT_RULES);
    const std::size_t alert = rules.find("alert: KestrunServerDown");
    const std::size_t wait = rules.find("for: 2m", alert);
    if (alert == std::string::npos || wait == std::string::npos)
        return {};
    return rules.replace(wait, 7, "for: 3s");
}

// The value of one series of a Prometheus instant query's answer, by its `server` label.
std::optional<std::string> valueOf(const Json& answer, const std::string& server) {
    const Json* data = query::test::member(answer, "data");
    const Json* result = data ? query::test::member(*data, "result") : nullptr;
    if (result == nullptr || !result->is_array())
        return std::nullopt;
    for (const Json& series : *result) {
        const Json& labels = series.value("metric", Json::object());
        if (labels.value("server", "") == server && series.contains("value"))
            return series["value"][1].get<std::string>();
    }
    return std::nullopt;
}

// The firing alerts of that name: each one's server label and the name label beside it.
std::map<std::string, std::string> firing(const Json& answer, const std::string& name) {
    std::map<std::string, std::string> servers;
    const Json* data = query::test::member(answer, "data");
    const Json* alerts = data ? query::test::member(*data, "alerts") : nullptr;
    if (alerts == nullptr || !alerts->is_array())
        return servers;
    for (const Json& alert : *alerts) {
        const Json& labels = alert.value("labels", Json::object());
        if (labels.value("alertname", "") == name && alert.value("state", "") == "firing")
            servers[labels.value("server", "")] = labels.value("name", "");
    }
    return servers;
}

std::optional<Json> apiGet(std::uint16_t port, const std::string& target) {
    const HttpAnswer answer = httpGet(port, target);
    if (answer.status != 200)
        return std::nullopt;
    return query::test::parseJson(answer.body);
}

// The metric names an expression names: kestrun_... words.
std::set<std::string> metricNames(const std::string& text) {
    std::set<std::string> names;
    static const std::regex kName("kestrun_[a-z_]+");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), kName);
         it != std::sregex_iterator(); ++it)
        names.insert(it->str());
    return names;
}

// The sample names of an exposition (a histogram's are its _bucket, _sum and _count): what a
// query can name.
std::set<std::string> sampleNames(const std::string& exposition) {
    std::set<std::string> names;
    std::istringstream lines(exposition);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        names.insert(line.substr(0, line.find_first_of("{ ")));
    }
    return names;
}

// Every expression of the dashboard's panels and variables.
void dashboardQueries(const Json& node, std::string& out) {
    if (node.is_object()) {
        for (const auto& [key, value] : node.items()) {
            if ((key == "expr" || key == "definition") && value.is_string())
                out += value.get<std::string>() + "\n";
            else
                dashboardQueries(value, out);
        }
    } else if (node.is_array()) {
        for (const Json& item : node)
            dashboardQueries(item, out);
    }
}

class PrometheusScrape : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        exporterPort_ = freeTcpPort();
        prometheusPort_ = freeTcpPort();
        ASSERT_NE(exporterPort_, 0);
        ASSERT_NE(prometheusPort_, 0);
        ASSERT_NE(exporterPort_, prometheusPort_);
    }

    std::string at(const TestServer& server) const {
        return "127.0.0.1:" + std::to_string(server.port());
    }

    void startExporter(const std::string& servers) {
        writeFile(dir_.path() / "servers.txt", servers);
        exporter_.emplace(KESTRUN_EXPORTER_EXECUTABLE,
                          std::vector<std::string>{"--servers",
                                                   (dir_.path() / "servers.txt").string(),
                                                   "--interval", "2", "--web.listen-address",
                                                   "127.0.0.1:" + std::to_string(exporterPort_)},
                          dir_.path() / "exporter.log");
        ASSERT_TRUE(exporter_->started());
    }

    void startPrometheus() {
        const std::string rules = rulesWithShortDown();
        ASSERT_FALSE(rules.empty()) << "no KestrunServerDown with for: 2m in " KESTRUN_ALERT_RULES;
        writeFile(dir_.path() / "rules.yml", rules);
        const std::string exporter = "127.0.0.1:" + std::to_string(exporterPort_);
        writeFile(dir_.path() / "prometheus.yml", "global:\n"
                                                  "  scrape_interval: 1s\n"
                                                  "  scrape_timeout: 1s\n"
                                                  "  evaluation_interval: 1s\n"
                                                  "rule_files:\n"
                                                  "  - " +
                                                      (dir_.path() / "rules.yml").string() +
                                                      "\n"
                                                      "scrape_configs:\n"
                                                      "  - job_name: kestrun\n"
                                                      "    static_configs:\n"
                                                      "      - targets: ['" +
                                                      exporter + "']\n");
        prometheus_.emplace(KESTRUN_PROMETHEUS,
                            std::vector<std::string>{
                                "--config.file=" + (dir_.path() / "prometheus.yml").string(),
                                "--storage.tsdb.path=" + (dir_.path() / "data").string(),
                                "--web.listen-address=127.0.0.1:" + std::to_string(prometheusPort_),
                                "--web.enable-lifecycle", "--log.level=warn"},
                            dir_.path() / "prometheus.log");
        ASSERT_TRUE(prometheus_->started());
        ASSERT_TRUE(
            eventually([&] { return httpGet(prometheusPort_, "/-/ready").status == 200; }, 30s))
            << prometheus_->logTail();
    }

    std::string logs() {
        return "exporter:\n" + (exporter_ ? exporter_->logTail() : std::string()) +
               "\nprometheus:\n" + (prometheus_ ? prometheus_->logTail() : std::string());
    }

    TempDir dir_;
    std::uint16_t exporterPort_ = 0;
    std::uint16_t prometheusPort_ = 0;
    // Declared last, so that they end first: Prometheus, then the exporter, before the servers go.
    std::optional<Daemon> exporter_;
    std::optional<Daemon> prometheus_;
};

TEST_F(PrometheusScrape, UpThenDownAndTheDownRuleFires) {
    TestServer alive(testserver::demoConfig(Game::Quake3));
    TestServer stopping(testserver::demoConfig(Game::QuakeWorld));
    const std::string aliveAt = at(alive);
    const std::string stoppingAt = at(stopping);
    ASSERT_NO_FATAL_FAILURE(startExporter(aliveAt + ":q3 name=\"Arena\" group=\"EU\"\n" +
                                          stoppingAt +
                                          ":qw name=\"Duel \\\"one\\\"\" group=\"EU\"\n"));
    ASSERT_NO_FATAL_FAILURE(startPrometheus());

    const std::string upQuery = "/api/v1/query?query=" + urlEncoded("kestrun_up");
    std::optional<Json> up;
    EXPECT_TRUE(eventually(
        [&] {
            up = apiGet(prometheusPort_, upQuery);
            return up && valueOf(*up, aliveAt) == "1" && valueOf(*up, stoppingAt) == "1";
        },
        30s))
        << (up ? up->dump() : "no answer") << "\n"
        << logs();

    stopping.stop();
    EXPECT_TRUE(eventually(
        [&] {
            up = apiGet(prometheusPort_, upQuery);
            return up && valueOf(*up, stoppingAt) == "0";
        },
        30s))
        << (up ? up->dump() : "no answer") << "\n"
        << logs();
    EXPECT_EQ(up ? valueOf(*up, aliveAt) : std::nullopt, "1");

    std::optional<Json> alerts;
    EXPECT_TRUE(eventually(
        [&] {
            alerts = apiGet(prometheusPort_, "/api/v1/alerts");
            return alerts && firing(*alerts, "KestrunServerDown").count(stoppingAt) == 1;
        },
        30s))
        << (alerts ? alerts->dump() : "no answer") << "\n"
        << logs();
    ASSERT_TRUE(alerts.has_value());
    // For the stopped server alone, under the name the servers file gives it.
    const std::map<std::string, std::string> down{{stoppingAt, "Duel \"one\""}};
    EXPECT_EQ(firing(*alerts, "KestrunServerDown"), down);
}

TEST_F(PrometheusScrape, PromtoolAcceptsTheOutputWhichHasEveryQueriedMetric) {
    TestServer q3(testserver::demoConfig(Game::Quake3));
    // Its reply tells its bots, so that the humans the full rule reads are served.
    TestServer dp(testserver::demoConfig(Game::DarkPlaces));
    TestServer mute(testserver::demoConfig(Game::QuakeWorld));
    mute.setFaults(testserver::silence());
    ASSERT_NO_FATAL_FAILURE(
        startExporter(at(q3) + ":q3\n" + at(dp) + ":dp\n" + at(mute) + ":qw\n"));

    // Both servers' results are in once the silent one has had its time-out.
    HttpAnswer metrics;
    EXPECT_TRUE(eventually(
        [&] {
            metrics = httpGet(exporterPort_, "/metrics");
            return metrics.status == 200 &&
                   metrics.body.find("kestrun_up{server=\"" + at(mute)) != std::string::npos &&
                   metrics.body.find("kestrun_up{server=\"" + at(q3)) != std::string::npos &&
                   metrics.body.find("kestrun_up{server=\"" + at(dp)) != std::string::npos;
        },
        15s))
        << metrics.status << "\n"
        << metrics.body << "\n"
        << logs();

    writeFile(dir_.path() / "metrics.txt", metrics.body);
    const query::test::ChildResult check =
        query::test::runChild("/bin/sh",
                              {"-c", std::string(KESTRUN_PROMTOOL) + " check metrics < '" +
                                         (dir_.path() / "metrics.txt").string() + "'"},
                              {"PATH=/usr/bin:/bin", "LC_ALL=C"}, 30s);
    EXPECT_EQ(check.exitStatus, 0) << check.out << check.err << "\n" << metrics.body;

    const std::set<std::string> served = sampleNames(metrics.body);
    std::string queries;
    std::string error;
    const std::optional<Json> dashboard =
        query::test::parseJson(readFile(KESTRUN_DASHBOARD), &error);
    ASSERT_TRUE(dashboard.has_value()) << error;
    dashboardQueries(*dashboard, queries);
    queries += readFile(KESTRUN_ALERT_RULES);
    const std::set<std::string> queried = metricNames(queries);
    EXPECT_FALSE(queried.empty());
    for (const std::string& name : queried)
        EXPECT_EQ(served.count(name), 1u) << name << " is queried but not served:\n"
                                          << metrics.body;
}

} // namespace
} // namespace kestrun::exporter::test
