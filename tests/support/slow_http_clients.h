#pragma once
// Loopback clients that send an HTTP request one byte at a time, as a careless or hostile local
// program may: each connects at once and sends its first byte, then one more byte every interval
// from a thread of the set's own, until the server closes it or the set is destroyed. The request
// is long enough that none of them finishes within a minute at 100 ms a byte.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class SlowHttpClients {
public:
    SlowHttpClients(uint16_t port, int count, std::chrono::milliseconds interval);
    // Stops sending and closes every connection.
    ~SlowHttpClients();
    SlowHttpClients(const SlowHttpClients&) = delete;
    SlowHttpClients& operator=(const SlowHttpClients&) = delete;

    // How many connected.
    int Connected() const { return int(sockets_.size()); }
    // How many the server has closed so far (seen at the next byte's turn).
    int ClosedByServer() const { return closed_.load(); }

private:
    void Trickle();

    std::vector<int> sockets_;
    std::chrono::milliseconds interval_;
    std::atomic<int> closed_{0};
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread thread_; // last: starts after the members it uses
};
