/*
 * Keeps a task queue and an answer queue under one mutex: givers push tasks and wake the thread
 * only while it waits, the thread runs them in order with the lock released, and answers return
 * through one queued call that drains them all. m_wakePending and m_deliveryPosted let many pushes
 * share one wake-up or delivery; m_busy lets finish() tell an empty queue from a task still
 * running.
 */
#include "platform/serialworker.h"

#include <QMetaObject>

#include <pthread.h>

// The thread starts in the initialiser list, so every member it touches must be declared before
// m_thread, as the header has them.
SerialWorker::SerialWorker(QObject *parent) : QObject(parent), m_thread([this] { loop(); }) {}

SerialWorker::~SerialWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void SerialWorker::run(Task task)
{
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        // A busy thread takes the task when it is done: no wake-up needed.
        wake = m_waiting;
    }
    if (wake)
        m_wake.notify_one();
}

void SerialWorker::runSoon(Task task)
{
    constexpr size_t WakeAt = 8;
    bool wake = false;
    bool post = false;
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        if (m_waiting) {
            // With eight tasks queued the thread is woken at once; with fewer, one queued
            // wakePending call serves them all, and m_wakePending stops a second post.
            wake = m_tasks.size() >= WakeAt;
            // One wake-up, at the next turn of the event loop, for every task
            // given until then.
            post = !wake && !m_wakePending;
            m_wakePending = !wake;
        }
    }
    if (wake)
        m_wake.notify_one();
    if (post)
        QMetaObject::invokeMethod(this, &SerialWorker::wakePending, Qt::QueuedConnection);
}

void SerialWorker::wakePending()
{
    bool wake = false;
    {
        std::lock_guard lock(m_mutex);
        wake = m_wakePending && !m_tasks.empty();
        m_wakePending = false;
    }
    if (wake)
        m_wake.notify_one();
}

void SerialWorker::answer(Task answer)
{
    bool post = false;
    {
        std::lock_guard lock(m_mutex);
        m_answers.push_back(std::move(answer));
        // One posted delivery takes every answer that came meanwhile.
        post = !m_deliveryPosted;
        m_deliveryPosted = true;
    }
    if (post)
        QMetaObject::invokeMethod(
            this, [this] { deliver(); }, Qt::QueuedConnection);
}

void SerialWorker::loop()
{
    // Named, so a profile or a debugger tells it from the event loop's thread.
    pthread_setname_np(pthread_self(), "snapdredge-io");
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_waiting = true;
        m_wake.wait(lock, [this] { return m_quit || !m_tasks.empty(); });
        m_waiting = false;
        if (m_tasks.empty()) {
            m_idle.notify_all();
            if (m_quit)
                return;
            continue;
        }
        Task task = std::move(m_tasks.front());
        m_tasks.pop_front();
        m_busy = true;
        lock.unlock();
        task();
        // The task is destroyed before the lock is taken again, so whatever its captures release
        // runs without the mutex held.
        task = nullptr;
        lock.lock();
        m_busy = false;
        if (m_tasks.empty())
            m_idle.notify_all();
    }
}

bool SerialWorker::takeAnswers(std::deque<Task> &out)
{
    std::lock_guard lock(m_mutex);
    // Swapping takes every answer at once and clears m_deliveryPosted, so an answer given
    // afterwards posts a fresh delivery.
    out.swap(m_answers);
    m_deliveryPosted = false;
    return !out.empty();
}

void SerialWorker::deliver()
{
    std::deque<Task> answers;
    if (!takeAnswers(answers))
        return;
    for (Task &a : answers)
        a();
}

void SerialWorker::finish()
{
    // Tasks held back by runSoon get the thread moving first, or the wait for idle below would
    // never end.
    wakePending();
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_idle.wait(lock, [this] { return m_tasks.empty() && !m_busy; });
        }
        std::deque<Task> answers;
        if (!takeAnswers(answers))
            return;
        for (Task &a : answers)
            a();
    }
}
