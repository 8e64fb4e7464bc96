// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A few threads, one fewer than the machine has cores, that the snapshot's heavy work shares: the
// bands of its conversion, the strips of its JPEG and the pane's picture. Work waits in one queue
// in the order it came, so parts of a job never contend with each other for a core, and the
// thread that waits for work it queued runs any part no worker has taken yet: nothing waits on
// a busy worker, and without workers (one core, or no thread to be had) everything still runs,
// on the calling thread.

#include <functional>
#include <memory>

namespace toolkit {

// How many threads may work on one job at once: the workers and the calling thread.
unsigned SharedWorkParticipants();

// Runs work(0) to work(count - 1), the first on this thread and the others on whichever
// threads come to them first, and returns when all have run. `work` must not throw.
void RunInParts(unsigned count, const std::function<void(unsigned part)>& work);

// One piece of work handed to the workers, for its result to be collected later.
class QueuedWork {
public:
    virtual ~QueuedWork() = default;
    // Returns once the work has run: here, if no worker has taken it yet. An exception the work
    // threw is thrown again here.
    virtual void Wait() = 0;
};

// Keeps `work` aside for a moment when the cores would otherwise be idle: the workers take it
// once a thread about to wait calls LetBackgroundWorkRun (a file's flush to disk does, and so
// does RunInParts once every part is taken); until then it runs only when it is waited for, on
// the waiting thread. Letting go of the answer waits for the work
// too, so it must be let go before anything `work` refers to goes away.
std::unique_ptr<QueuedWork> RunInBackground(std::function<void()> work);

// Called by a thread about to block on something other than the cores: the background work kept
// aside goes to the workers, which would have nothing else to do meanwhile.
void LetBackgroundWorkRun();

}  // namespace toolkit
