// SPDX-License-Identifier: GPL-3.0-or-later
// A TCP proxy on 127.0.0.1 that holds every chunk for a fixed time before it
// passes it on, so that a test or a benchmark sees the library's server as if
// it were across a network; the kernel here has no netem to do it.
//
//   tw_latency_proxy --target PORT [--target-host HOST] [--delay-ms N] [--port P]
//                    [--stats FILE]
//
// Prints the port it listens on as the first line of stdout. The stats file is
// rewritten whenever a connection closes and when the proxy is stopped
// (SIGTERM, SIGINT): "connections N" (accepted), "closed N",
// "bytes_to_server N", "bytes_to_client N"
// and "round_trips N", where a round trip is counted each time the client
// speaks after the server has answered (or first speaks).
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Chunk {
    Clock::time_point due;
    std::string bytes;
};

// One direction of one connection: what has been read and waits to be written.
struct Direction {
    int from = -1;
    int to = -1;
    std::deque<Chunk> held;
    bool readClosed = false;
};

struct Connection {
    Direction up;    // client to server
    Direction down;  // server to client
    bool serverSpokeLast = true;
    bool done = false;
};

struct Totals {
    long long connections = 0;
    long long closed = 0;
    long long toServer = 0;
    long long toClient = 0;
    long long roundTrips = 0;
};

volatile sig_atomic_t stopping = 0;
void Stop(int) { stopping = 1; }

void WriteStats(const std::string& path, const Totals& totals) {
    if (path.empty()) return;
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "connections " << totals.connections << "\nclosed " << totals.closed
            << "\nbytes_to_server " << totals.toServer << "\nbytes_to_client " << totals.toClient
            << "\nround_trips " << totals.roundTrips << "\n";
    }
    std::rename(temporary.c_str(), path.c_str());  // readers never see half a file
}

int ConnectTo(const std::string& host, const std::string& port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return -1;
    int fd = -1;
    for (addrinfo* a = found; a; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd < 0) continue;
        if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) break;
        close(fd);
        fd = -1;
    }
    freeaddrinfo(found);
    if (fd >= 0) {
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    return fd;
}

[[noreturn]] void Usage() {
    std::fprintf(stderr,
                 "usage: tw_latency_proxy --target PORT [--target-host HOST] [--delay-ms N] "
                 "[--port P] [--stats FILE]\n");
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    std::string targetHost = "127.0.0.1";
    std::string targetPort;
    std::string statsPath;
    int delayMs = 5;
    int listenPort = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) Usage();
        const std::string value = argv[++i];
        if (arg == "--target")
            targetPort = value;
        else if (arg == "--target-host")
            targetHost = value;
        else if (arg == "--delay-ms")
            delayMs = std::atoi(value.c_str());
        else if (arg == "--port")
            listenPort = std::atoi(value.c_str());
        else if (arg == "--stats")
            statsPath = value;
        else
            Usage();
    }
    if (targetPort.empty() || delayMs < 0) Usage();

    struct sigaction action {};
    action.sa_handler = Stop;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);

    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(listenPort));
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 64) != 0) {
        std::perror("tw_latency_proxy: listen");
        return 1;
    }
    socklen_t length = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    std::printf("%d\n", ntohs(address.sin_port));
    std::fflush(stdout);

    const auto delay = std::chrono::milliseconds(delayMs);
    std::vector<std::unique_ptr<Connection>> connections;
    Totals totals;
    WriteStats(statsPath, totals);
    std::vector<char> buffer(64 * 1024);

    while (!stopping) {
        std::vector<pollfd> watched{{listener, POLLIN, 0}};
        std::vector<Direction*> readers;
        Clock::time_point next = Clock::now() + std::chrono::seconds(1);
        for (auto& c : connections) {
            for (Direction* d : {&c->up, &c->down}) {
                if (!d->readClosed) {
                    watched.push_back({d->from, POLLIN, 0});
                    readers.push_back(d);
                }
                if (!d->held.empty() && d->held.front().due < next) next = d->held.front().due;
            }
        }
        const auto wait =
            std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now());
        const int ready = poll(watched.data(), watched.size(),
                               static_cast<int>(std::max<long long>(0, wait.count())));
        if (ready < 0 && errno != EINTR) break;
        const Clock::time_point now = Clock::now();

        if (ready > 0 && (watched[0].revents & POLLIN)) {
            const int client = accept(listener, nullptr, nullptr);
            if (client >= 0) {
                const int server = ConnectTo(targetHost, targetPort);
                if (server < 0) {
                    close(client);
                } else {
                    setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                    auto c = std::make_unique<Connection>();
                    c->up.from = client;
                    c->up.to = server;
                    c->down.from = server;
                    c->down.to = client;
                    connections.push_back(std::move(c));
                    ++totals.connections;
                }
            }
        }
        for (std::size_t i = 1; ready > 0 && i < watched.size(); ++i) {
            if (!(watched[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Direction* d = readers[i - 1];
            const ssize_t got = read(d->from, buffer.data(), buffer.size());
            if (got <= 0) {
                d->readClosed = true;
                continue;
            }
            for (auto& c : connections) {
                if (d == &c->up) {
                    if (c->serverSpokeLast) ++totals.roundTrips;
                    c->serverSpokeLast = false;
                    totals.toServer += got;
                } else if (d == &c->down) {
                    c->serverSpokeLast = true;
                    totals.toClient += got;
                }
            }
            d->held.push_back({now + delay, std::string(buffer.data(), std::size_t(got))});
        }
        bool closedAny = false;
        for (auto& c : connections) {
            for (Direction* d : {&c->up, &c->down}) {
                while (!d->held.empty() && d->held.front().due <= Clock::now()) {
                    const std::string& bytes = d->held.front().bytes;
                    std::size_t sent = 0;
                    while (sent < bytes.size()) {
                        const ssize_t n = write(d->to, bytes.data() + sent, bytes.size() - sent);
                        if (n <= 0) break;
                        sent += std::size_t(n);
                    }
                    const bool whole = sent == bytes.size();
                    d->held.pop_front();  // bytes goes with it
                    if (!whole) d->readClosed = true;
                }
                // A closed side is passed on once everything before it arrived.
                if (d->readClosed && d->held.empty()) c->done = true;
            }
            if (c->done) {
                close(c->up.from);
                close(c->down.from);
                ++totals.closed;
                closedAny = true;
            }
        }
        if (closedAny) {
            std::erase_if(connections, [](const auto& c) { return c->done; });
            WriteStats(statsPath, totals);
        }
    }
    WriteStats(statsPath, totals);
    return 0;
}
