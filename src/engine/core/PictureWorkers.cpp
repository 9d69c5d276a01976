/*
 * Runs picture jobs on a fixed set of threads that drain one bounded queue. `run` wraps a job in a
 * packaged task and returns its shared future. The destructor closes the queue, and each thread
 * finishes the queued tasks before it is joined.
 */
#include "PictureWorkers.h"

#include "ThreadCounts.h"

PictureWorkers::PictureWorkers(int threads) : m_jobs(QueueDepths::kPictureJobs)
{
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { work(); });
}

PictureWorkers::~PictureWorkers()
{
    m_jobs.close();
    for (std::thread& t : m_threads)
        t.join();
}

std::shared_future<void> PictureWorkers::run(Job job)
{
    Task task(std::move(job));
    std::shared_future<void> done = task.get_future().share();
    m_jobs.push(std::move(task));
    return done;
}

void PictureWorkers::work()
{
    // Each worker has one unsliced scaler and one frame, and both are reused across all of that
    // thread's jobs.
    PictureScaler scaler(false);   // the workers scale pictures side by side
    FramePtr turned;
    while (std::optional<Task> task = m_jobs.pop())
        (*task)(scaler, turned);
}
