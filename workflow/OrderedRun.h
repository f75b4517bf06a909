#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Tasks run on a few threads while their results are handed on in the order the tasks came,
// on the caller's thread. At most `window` results wait to be handed on, so a run of any
// length holds only a few pictures at once: Add blocks, handing on what is done, while the
// window is full. A task must not throw.
template <typename Result> class TOrderedRun {
public:
    using TTask = std::function<Result()>;
    using TSink = std::function<void(Result&)>;

    TOrderedRun(int jobs, std::size_t window, TSink sink)
        : FWindow(window < std::size_t(jobs) ? std::size_t(jobs) : window), FSink(std::move(sink)) {
        for (int i = 0; i < jobs; ++i) {
            FThreads.emplace_back([this] { Work(); });
        }
    }
    ~TOrderedRun() {
        {
            const std::lock_guard<std::mutex> lock(FMutex);
            FStopping = true;
        }
        FTaskReady.notify_all();
        for (std::thread& thread : FThreads) {
            thread.join();
        }
    }
    TOrderedRun(const TOrderedRun&) = delete;
    TOrderedRun& operator=(const TOrderedRun&) = delete;

    void Add(TTask task) {
        std::unique_lock<std::mutex> lock(FMutex);
        while (FSlots.size() >= FWindow) {
            HandOnFront(lock);
        }
        auto slot = std::make_shared<TSlot>();
        slot->Task = std::move(task);
        FSlots.push_back(slot);
        FQueue.push_back(slot);
        lock.unlock();
        FTaskReady.notify_one();
    }

    // Hands on every result still waiting, in order.
    void Finish() {
        std::unique_lock<std::mutex> lock(FMutex);
        while (!FSlots.empty()) {
            HandOnFront(lock);
        }
    }

private:
    struct TSlot {
        TTask Task;
        std::optional<Result> Done;
    };

    // Waits for the oldest result and hands it on with the lock released, so the workers go on.
    void HandOnFront(std::unique_lock<std::mutex>& lock) {
        std::shared_ptr<TSlot> front = FSlots.front();
        FResultReady.wait(lock, [&] { return front->Done.has_value(); });
        FSlots.pop_front();
        lock.unlock();
        FSink(*front->Done);
        lock.lock();
    }

    void Work() {
        for (;;) {
            std::shared_ptr<TSlot> slot;
            {
                std::unique_lock<std::mutex> lock(FMutex);
                FTaskReady.wait(lock, [this] { return FStopping || !FQueue.empty(); });
                if (FQueue.empty()) {
                    return;
                }
                slot = FQueue.front();
                FQueue.pop_front();
            }
            Result result = slot->Task();
            slot->Task = nullptr; // what the task held goes now, not when its result is handed on
            {
                const std::lock_guard<std::mutex> lock(FMutex);
                slot->Done.emplace(std::move(result));
            }
            FResultReady.notify_all();
        }
    }

    std::size_t FWindow;
    TSink FSink;
    std::mutex FMutex;
    std::condition_variable FTaskReady;
    std::condition_variable FResultReady;
    std::deque<std::shared_ptr<TSlot>> FSlots; // in order, done or not
    std::deque<std::shared_ptr<TSlot>> FQueue; // not yet started
    bool FStopping = false;
    std::vector<std::thread> FThreads;
};
