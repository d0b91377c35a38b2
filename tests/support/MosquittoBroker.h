#pragma once
// A real Mosquitto broker for tests and benchmarks: started on a free loopback port with a generated
// configuration and a persistence folder of its own, stopped (and its folder removed) with the object.
// Stop and Start again keep the port and the saved sessions, as a broker restart would.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace th::test {

class MosquittoBroker {
public:
    MosquittoBroker() {
        std::string pattern = (std::filesystem::temp_directory_path() / "timberhaul-broker-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder for the broker");
        dir_ = pattern;
        // A port that was free a moment ago can be taken by the time the broker binds it: try a few.
        for (int attempt = 0; attempt < 5; ++attempt) {
            port_ = FreePort();
            if (TryStart()) return;
        }
        throw std::runtime_error("mosquitto did not start (see " + (dir_ / "mosquitto.log").string() + ")");
    }
    ~MosquittoBroker() {
        Stop();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    MosquittoBroker(const MosquittoBroker&) = delete;
    MosquittoBroker& operator=(const MosquittoBroker&) = delete;

    int port() const { return port_; }
    std::string Url() const { return "mqtt://127.0.0.1:" + std::to_string(port_); }
    bool running() const { return pid_ > 0; }

    // Ends the broker as a service manager would (SIGTERM); it saves its sessions on the way out.
    void Stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    // Starts it again on the same port.
    void Start() {
        for (int attempt = 0; attempt < 50 && !TryStart(); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (pid_ <= 0)
            throw std::runtime_error("mosquitto did not start again on port " + std::to_string(port_));
    }

    // Publishes with the broker's own command-line client, QoS 1; true when it went out.
    bool Publish(const std::string& topic, const std::string& payload) const {
        std::vector<std::string> args = {Find("mosquitto_pub"),
                                         "-h",
                                         "127.0.0.1",
                                         "-p",
                                         std::to_string(port_),
                                         "-q",
                                         "1",
                                         "-t",
                                         topic,
                                         "-m",
                                         payload};
        return Run(args) == 0;
    }

private:
    static int FreePort() {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t length = sizeof addr;
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
        close(fd);
        return ntohs(addr.sin_port);
    }

    static std::string Find(const std::string& program) {
        for (const char* dir : {"/usr/sbin/", "/usr/bin/", "/usr/local/sbin/", "/usr/local/bin/"})
            if (access((dir + program).c_str(), X_OK) == 0) return dir + program;
        return program;
    }

    static int Run(const std::vector<std::string>& args) {
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    bool Accepts() const {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port_));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        close(fd);
        return ok;
    }

    // How often this broker's log says it is running: a start counts once its own line is there.
    size_t RunningLines() const {
        std::ifstream log(dir_ / "mosquitto.log");
        size_t n = 0;
        for (std::string line; std::getline(log, line);)
            if (line.ends_with(" running")) ++n;
        return n;
    }

    bool TryStart() {
        auto config = dir_ / "mosquitto.conf";
        std::ofstream(config) << "listener " << port_ << " 127.0.0.1\n"
                              << "allow_anonymous true\n"
                              << "persistence true\n"
                              << "persistence_location " << dir_.string() << "/\n"
                              << "log_dest file " << (dir_ / "mosquitto.log").string() << "\n"
                              << "max_queued_messages 10000\n";
        // Run as root, the broker would switch to the "mosquitto" user, which cannot write this folder.
        if (geteuid() == 0) std::ofstream(config, std::ios::app) << "user root\n";
        const size_t runningBefore = RunningLines();
        std::vector<std::string> args = {Find("mosquitto"), "-c", config.string()};
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // What the broker prints before its log file is open (a warning about running as root) goes there
        // too.
        std::string out = (dir_ / "mosquitto.out").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            pid_ = -1;
            return false;
        }
        for (int i = 0; i < 500; ++i) {
            // Another test's broker may have bound the port first: its answer alone proves nothing, this
            // one must also say it is running (it says so only once its listener is open).
            if (Accepts() && RunningLines() > runningBefore) return true;
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {  // it gave up (port taken)
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
        return false;
    }

    std::filesystem::path dir_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace th::test
