#pragma once
// The time bound of one hostile input: a thread that ends the test program
// with a message naming the input when a read takes longer than the limit
// (the time the reading thread runs, the thread that made the watchdog),
// and a last-chance handler that names the input a crash happened on.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <windows.h>

namespace kf::hostile {

class TWatchdog {
public:
    explicit TWatchdog(std::chrono::milliseconds limit);
    ~TWatchdog();
    TWatchdog(const TWatchdog&) = delete;
    TWatchdog& operator=(const TWatchdog&) = delete;

    // Label names the input in the message of a hang or a crash.
    void Begin(const std::string& label);
    void End();

private:
    void Watch();

    std::chrono::milliseconds limit_;
    HANDLE reader_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool armed_ = false, stopping_ = false;
    unsigned long long round_ = 0;
    std::thread thread_;
};

}  // namespace kf::hostile
