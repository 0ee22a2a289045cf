#pragma once

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// A loopback stand-in for an Ethernet link: a relay on its own port that forwards every
// connection to `targetPort`, with the TCP segments on both legs cut to what a 1500-byte MTU
// carries. Loopback's 64 KB segments hide how a sender's small writes meet the receiver's delayed
// ACK; at this size they show as they would on the studio's network.
class MtuRelay
{
public:
    explicit MtuRelay(int targetPort, int segmentBytes = 1460);
    ~MtuRelay();
    int port() const { return m_port; }

private:
    void accept();
    void pump(int client);

    int m_targetPort;
    int m_segment;
    int m_listener = -1;
    int m_port = -1;
    std::atomic<bool> m_stopping { false };
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::vector<std::thread> m_pumps;
};
