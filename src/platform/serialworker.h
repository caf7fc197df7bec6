#pragma once

#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Runs tasks one after another, in the order given, on a thread of its own,
// and hands their answers back to the thread it belongs to: work that can
// block (files, the disk) never holds up that thread's event loop.
class SerialWorker : public QObject
{
    Q_OBJECT
public:
    using Task = std::function<void()>;

    explicit SerialWorker(QObject *parent = nullptr);
    // Lets the tasks given so far run; answers not delivered yet are dropped.
    ~SerialWorker() override;

    // From any thread.
    void run(Task task);
    // From this object's thread: the thread is woken at the next turn of the
    // event loop, or once a few tasks are in, not for every task: each
    // wake-up costs the giver about as much as a small task.
    void runSoon(Task task);
    // From a task: `answer` runs on this object's thread, from its event loop.
    void answer(Task answer);
    // Waits until every task given so far has run, and runs their answers
    // now, and the tasks and answers those give, until nothing is left.
    void finish();

private:
    void loop();
    void wakePending();
    void deliver();
    bool takeAnswers(std::deque<Task> &out);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Task> m_tasks;
    std::deque<Task> m_answers;
    bool m_busy = false;
    bool m_waiting = false;
    bool m_wakePending = false;
    bool m_quit = false;
    bool m_deliveryPosted = false;
    std::thread m_thread;
};
