// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/toolkit/SharedWorkers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace toolkit {

namespace {

// More threads than this gain the snapshot's work nothing: its parts are few.
constexpr unsigned kMostWorkers = 7;

// One piece of work, run once by whichever thread takes it first.
class Task {
public:
    explicit Task(std::function<void()> work) : work_(std::move(work)) {}

    // True for the one thread that gets to run the work.
    bool Take() { return !taken_.exchange(true, std::memory_order_acq_rel); }

    void Run() {
        try {
            work_();
        } catch (...) {
            error_ = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        finished_.notify_all();
    }

    // Runs the work here unless another thread took it, then throws what the work threw.
    void Wait() {
        if (Take())
            Run();
        else
            AwaitRun();
        if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
    }

    // Returns once the thread that took the work has run it.
    void AwaitRun() {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [this] { return done_; });
    }

private:
    std::function<void()> work_;
    std::atomic<bool> taken_{false};
    std::mutex mutex_;
    std::condition_variable finished_;
    bool done_ = false;
    std::exception_ptr error_;
};

class Workers {
public:
    Workers() {
        const unsigned cores = std::thread::hardware_concurrency();
        const unsigned wanted = std::min(cores > 1 ? cores - 1 : 0, kMostWorkers);
        for (unsigned k = 0; k < wanted; ++k) {
            try {
                std::thread(&Workers::Serve, this).detach();
                ++count_;
            } catch (const std::exception&) {
                break;  // no thread to be had: fewer workers, or none
            }
        }
    }

    unsigned Count() const { return count_; }

    // False when there was no memory to queue it: the caller runs it then.
    bool Queue(const std::shared_ptr<Task>& task) {
        try {
            std::lock_guard lock(mutex_);
            queue_.push_back(task);
        } catch (const std::bad_alloc&) {
            return false;
        }
        arrived_.notify_one();
        return true;
    }

    // Background work waits aside until it is let go or run by its waiter. Without memory to
    // keep it aside it is only run by its waiter.
    void Hold(const std::shared_ptr<Task>& task) {
        try {
            std::lock_guard lock(mutex_);
            held_.push_back(task);
        } catch (const std::bad_alloc&) {
        }
    }

    void Forget(const std::shared_ptr<Task>& task) {
        std::lock_guard lock(mutex_);
        std::erase(held_, task);
    }

    void LetHeldRun() {
        {
            std::lock_guard lock(mutex_);
            if (held_.empty()) return;
            // The queue grows by the held tasks only when memory allows; else they stay held.
            try {
                queue_.insert(queue_.end(), held_.begin(), held_.end());
            } catch (const std::bad_alloc&) {
                return;
            }
            held_.clear();
        }
        arrived_.notify_all();
    }

private:
    void Serve() {
        for (;;) {
            std::shared_ptr<Task> task;
            {
                std::unique_lock lock(mutex_);
                arrived_.wait(lock, [this] { return !queue_.empty(); });
                task = std::move(queue_.front());
                queue_.pop_front();
            }
            // A task its waiter has already run itself is only dropped.
            if (task->Take()) task->Run();
        }
    }

    unsigned count_ = 0;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<std::shared_ptr<Task>> queue_;
    std::vector<std::shared_ptr<Task>> held_;
};

Workers& Shared() {
    // Never destroyed: the workers wait on it until the program ends.
    static Workers* workers = new Workers;
    return *workers;
}

}  // namespace

unsigned SharedWorkParticipants() {
    return Shared().Count() + 1;
}

void RunInParts(unsigned count, const std::function<void(unsigned part)>& work) {
    if (count == 0) return;
    std::vector<std::shared_ptr<Task>> queued;
    // Should `work` throw here after all, no part is left to a worker that may outlive it.
    struct SettleOnUnwind {
        std::vector<std::shared_ptr<Task>>& tasks;
        ~SettleOnUnwind() {
            if (std::uncaught_exceptions() == 0) return;
            for (const std::shared_ptr<Task>& task : tasks)
                if (!task->Take()) task->AwaitRun();
        }
    } settle{queued};
    unsigned firstUnqueued = 1;
    if (count > 1 && Shared().Count() > 0) {
        try {
            queued.reserve(count - 1);
            for (; firstUnqueued < count; ++firstUnqueued) {
                auto task = std::make_shared<Task>([&work, part = firstUnqueued] { work(part); });
                if (!Shared().Queue(task)) break;
                queued.push_back(std::move(task));
            }
        } catch (const std::bad_alloc&) {
            // No memory to queue the rest: they run here.
        }
    }
    work(0);
    for (unsigned part = firstUnqueued; part < count; ++part) work(part);
    // Parts no worker has taken yet are run here before waiting for any a worker is running.
    for (const std::shared_ptr<Task>& task : queued)
        if (task->Take()) task->Run();
    // Every part is taken: a worker that finishes its part may start on background work now,
    // while this thread waits.
    if (!queued.empty()) LetBackgroundWorkRun();
    for (const std::shared_ptr<Task>& task : queued) task->Wait();
}

namespace {

// Like a future of std::async, a handle let go unwaited-for still waits for its work, which may
// refer to what goes away after it.
class Handle final : public QueuedWork {
public:
    explicit Handle(std::shared_ptr<Task> task) : task_(std::move(task)) {}
    ~Handle() override {
        if (!waited_) {
            try {
                Wait();
            } catch (...) {
            }
        }
    }
    void Wait() override {
        waited_ = true;
        Shared().Forget(task_);
        task_->Wait();
    }

private:
    std::shared_ptr<Task> task_;
    bool waited_ = false;
};

}  // namespace

std::unique_ptr<QueuedWork> RunInBackground(std::function<void()> work) {
    auto task = std::make_shared<Task>(std::move(work));
    if (Shared().Count() > 0) Shared().Hold(task);
    return std::make_unique<Handle>(std::move(task));
}

void LetBackgroundWorkRun() {
    Shared().LetHeldRun();
}

}  // namespace toolkit
