#pragma once

#include "AvHandles.h"
#include "PictureScaler.h"
#include "Stage.h"

#include <functional>
#include <future>
#include <thread>
#include <vector>

// A few threads that normalise pictures for a render's clips, so that the
// thread decoding a clip goes on decoding while its last pictures are
// scaled, several at once. Each thread keeps a scaler of its own.
class PictureWorkers
{
public:
    using Job = std::function<void(PictureScaler& scaler, FramePtr& turned)>;
    explicit PictureWorkers(int threads);
    ~PictureWorkers();   // runs what is queued, then joins
    PictureWorkers(const PictureWorkers&) = delete;
    PictureWorkers& operator=(const PictureWorkers&) = delete;

    // Queues `job` (waiting while the queue is full); the future tells when it is done.
    std::shared_future<void> run(Job job);

private:
    using Task = std::packaged_task<void(PictureScaler&, FramePtr&)>;
    void work();

    Stage<Task> m_jobs;
    std::vector<std::thread> m_threads;
};
