#pragma once
// A bounded hand-off between the threads of a render: producers push items,
// consumers pop them in order, at most `capacity` wait in between.
//
// - close(): the end of the stream; consumers take what is queued, then get
//   nothing (and, when the producer gave one, its reason in why()).
// - fail(why): a consumer failed; what is queued is dropped and every push
//   and pop answers at once, push with `why`.
// - cancel(): everyone stops; what is queued is dropped.
// Dropped items are destroyed outside the lock.
//
// Wake-ups come in batches: an idle consumer is woken once `batch` items
// wait (or the stream ends, or for its first item), a producer held up by a
// full stage once `batch` places are free. The stage keeps how long its
// consumers waited for items (of that, for the first).

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

template <typename T>
class Stage
{
public:
    using Clock = std::chrono::steady_clock;
    struct Waits
    {
        Clock::duration consumers{};   // waited for items
        Clock::duration beforeFirst{}; // of which for the first
    };

    explicit Stage(size_t capacity = 1, size_t batch = 1) { resize(capacity, batch); }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;
    ~Stage() { cancel(); }

    // Before the stage is used.
    void resize(size_t capacity, size_t batch = 1)
    {
        std::lock_guard lock(m_mutex);
        m_capacity = capacity > 0 ? capacity : 1;
        m_batch = std::min(m_capacity, batch > 0 ? batch : 1);
    }
    size_t capacity() const
    {
        std::lock_guard lock(m_mutex);
        return m_capacity;
    }

    // Waits for room, then queues `item`; false (the item dropped) when the
    // stage was closed, cancelled or failed (then with `why`).
    bool push(T item, std::string* why = nullptr)
    {
        std::unique_lock lock(m_mutex);
        if (!waitForRoom(lock)) {
            if (why && m_failed)
                *why = m_why;
            return false;
        }
        m_items.push_back(std::move(item));
        const bool wake = m_consumersWaiting > 0 && (m_items.size() >= m_batch || !m_started);
        lock.unlock();
        if (wake)
            m_forItems.notify_all();
        return true;
    }

    // Queues `item` only when there is room at once; false leaves it as it was.
    bool tryPush(T& item)
    {
        std::unique_lock lock(m_mutex);
        if (m_shut || m_items.size() >= m_capacity)
            return false;
        m_items.push_back(std::move(item));
        const bool wake = m_consumersWaiting > 0;
        lock.unlock();
        if (wake)
            m_forItems.notify_all();
        return true;
    }

    // Waits until an item could be pushed; false when it never can. For a
    // single producer that makes an item only once there is room for it.
    bool waitForRoom()
    {
        std::unique_lock lock(m_mutex);
        return waitForRoom(lock);
    }

    // The next item, waiting for it; none at the end of the stream, or
    // once the stage was cancelled or failed.
    std::optional<T> pop()
    {
        std::unique_lock lock(m_mutex);
        if (!m_cancelled && !m_failed && m_items.empty() && !m_closed) {
            const auto start = Clock::now();
            ++m_consumersWaiting;
            m_forItems.wait(lock, [&] { return m_shut || !m_items.empty(); });
            --m_consumersWaiting;
            const auto waited = Clock::now() - start;
            m_waits.consumers += waited;
            if (!m_started)
                m_waits.beforeFirst = waited;
        }
        m_started = true;
        return take(lock);
    }

    // The next item if one is there.
    std::optional<T> tryPop()
    {
        std::unique_lock lock(m_mutex);
        return take(lock);
    }

    // No more items will come; `why` tells why the producer stopped early.
    void close(std::string why = {})
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_shut)
                return;
            m_closed = m_shut = true;
            m_why = std::move(why);
        }
        wakeAll();
    }

    // A consumer failed: the first reason is kept, what is queued dropped.
    void fail(std::string why)
    {
        std::deque<T> dropped;
        {
            std::lock_guard lock(m_mutex);
            if (m_failed || m_cancelled)
                return;
            m_failed = m_shut = true;
            m_why = std::move(why);
            dropped.swap(m_items);
        }
        wakeAll();
    }

    // Stops both sides; what is queued is dropped.
    void cancel()
    {
        std::deque<T> dropped;
        {
            std::lock_guard lock(m_mutex);
            m_cancelled = m_shut = true;
            dropped.swap(m_items);
        }
        wakeAll();
    }

    bool cancelled() const
    {
        std::lock_guard lock(m_mutex);
        return m_cancelled;
    }
    bool failed() const
    {
        std::lock_guard lock(m_mutex);
        return m_failed;
    }
    // Why the stream ended early (close) or failed; empty otherwise.
    std::string why() const
    {
        std::lock_guard lock(m_mutex);
        return m_why;
    }
    // Closed, failed or cancelled: nothing more can be pushed.
    bool shut() const
    {
        std::lock_guard lock(m_mutex);
        return m_shut;
    }
    size_t size() const
    {
        std::lock_guard lock(m_mutex);
        return m_items.size();
    }
    Waits waits() const
    {
        std::lock_guard lock(m_mutex);
        return m_waits;
    }
    // Threads waiting now for room (push, waitForRoom) and for items (pop).
    int producersWaiting() const
    {
        std::lock_guard lock(m_mutex);
        return m_producersWaiting;
    }
    int consumersWaiting() const
    {
        std::lock_guard lock(m_mutex);
        return m_consumersWaiting;
    }

private:
    bool waitForRoom(std::unique_lock<std::mutex>& lock)
    {
        if (!m_shut && m_items.size() >= m_capacity) {
            ++m_producersWaiting;
            m_forRoom.wait(lock, [&] { return m_shut || m_items.size() < m_capacity; });
            --m_producersWaiting;
        }
        return !m_shut;
    }

    std::optional<T> take(std::unique_lock<std::mutex>& lock)
    {
        if (m_cancelled || m_failed || m_items.empty())
            return std::nullopt;
        std::optional<T> item(std::move(m_items.front()));
        m_items.pop_front();
        const bool wake = m_producersWaiting > 0 && m_items.size() + m_batch <= m_capacity;
        lock.unlock();
        if (wake)
            m_forRoom.notify_all();
        return item;
    }

    void wakeAll()
    {
        m_forItems.notify_all();
        m_forRoom.notify_all();
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_forItems, m_forRoom;
    std::deque<T> m_items;
    size_t m_capacity = 1;
    size_t m_batch = 1;
    int m_consumersWaiting = 0;
    int m_producersWaiting = 0;
    bool m_started = false;     // a consumer asked for its first item
    bool m_closed = false;
    bool m_failed = false;
    bool m_cancelled = false;
    bool m_shut = false;        // closed, failed or cancelled: no more pushes
    std::string m_why;
    Waits m_waits;
};
