// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The test server seen across a slow network: tw_latency_proxy runs for the
// object's life and holds every chunk for the given time each way. Uri() turns
// one of the server's URIs into the same URI through the proxy.
class LatencyLink {
public:
    struct Stats {
        long long connections = 0;
        long long closed = 0;
        long long bytesToServer = 0;
        long long bytesToClient = 0;
        long long roundTrips = 0;
    };

    // Throws std::runtime_error when the proxy cannot start.
    LatencyLink(int serverPort, int delayMs);
    ~LatencyLink();
    LatencyLink(const LatencyLink&) = delete;
    LatencyLink& operator=(const LatencyLink&) = delete;

    // The URI with its port replaced by the proxy's.
    QString Uri(const QString& serverUri) const;
    // The counts as the proxy last wrote them: after each connection closes.
    Stats Read() const;
    // The counts once the proxy has seen at least `connections` connections
    // and closed every one: a client that has exited may be closed by the
    // proxy a moment later. Throws std::runtime_error after ten seconds.
    Stats Settled(long long connections) const;
    // Stops the proxy where it stands, as a link that stops carrying anything
    // (the kernel still acknowledges what each end sends), and lets it go on.
    void Freeze();
    void Thaw();

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};
