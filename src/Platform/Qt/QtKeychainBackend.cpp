/*
 * Turns QtKeychain's asynchronous jobs into calls that wait for a bounded time. submit() posts the
 * job to the keychain thread, where finish() later stores the result in a shared Outcome and
 * releases the semaphore that await() blocks on. overdueJobs counts the waits that gave up before
 * their job finished; while it is above zero, read() returns nothing at once, and write() and
 * remove() queue their job without waiting.
 */
#include "Platform/Qt/QtKeychainBackend.h"

#include <QCoreApplication>
#include <QMutex>
#include <QSemaphore>
#include <QThread>

#include <qt6keychain/keychain.h>

#include <atomic>

// Held by both the waiting caller and the job's callback through a shared_ptr, so a late answer
// still has somewhere to go after the caller left. The mutex decides between finished and overdue
// when both happen at about the same time.
struct QtKeychainBackend::Outcome {
    QSemaphore done;
    QMutex mutex;
    bool finished = false;
    bool overdue = false;
    QKeychain::Error error = QKeychain::NoError;
    QString text;
};

namespace {
// Jobs that ran out of time and have not answered yet.
std::atomic<int> overdueJobs{0};

// The keychain thread's context; never destroyed, as a job may still wait for the service at exit.
QObject* keychainContext()
{
    static QObject* context = [] {
        auto* thread = new QThread;
        thread->setObjectName(QStringLiteral("keychain"));
        auto* object = new QObject;
        // Moved before the thread starts; calls invoked on this object then run in that thread's
        // event loop.
        object->moveToThread(thread);
        thread->start();
        return object;
    }();
    return context;
}

void finish(const std::shared_ptr<QtKeychainBackend::Outcome>& outcome, QKeychain::Job* job)
{
    QMutexLocker lock(&outcome->mutex);
    outcome->finished = true;
    outcome->error = job->error();
    // The cast gives null for write and delete jobs, which have no text to fetch.
    if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(job); read && job->error() == QKeychain::NoError)
        outcome->text = read->textData();
    // Takes back only what await() added, so a job that answered in time leaves the counter alone.
    if (outcome->overdue)
        overdueJobs.fetch_sub(1);
    outcome->done.release();
}

QKeychain::Job* makeJob(QtKeychainBackend::Op op, const QString& service, const QString& value)
{
    QKeychain::Job* job = nullptr;
    switch (op) {
    case QtKeychainBackend::Op::read:
        job = new QKeychain::ReadPasswordJob(service);
        break;
    case QtKeychainBackend::Op::write: {
        auto* write = new QKeychain::WritePasswordJob(service);
        write->setTextData(value);
        job = write;
        break;
    }
    case QtKeychainBackend::Op::remove:
        job = new QKeychain::DeletePasswordJob(service);
        break;
    }
    // A secret never goes to a file when the Secret Service is missing.
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    return job;
}
} // namespace

QtKeychainBackend::QtKeychainBackend(int mainThreadWaitMs, int otherThreadWaitMs)
    : m_mainThreadWaitMs(mainThreadWaitMs), m_otherThreadWaitMs(otherThreadWaitMs)
{
}

bool QtKeychainBackend::stalled()
{
    return overdueJobs.load() > 0;
}

std::shared_ptr<QtKeychainBackend::Outcome> QtKeychainBackend::submit(Op op, const QString& service, const QString& key,
                                                                      const QString& value)
{
    auto outcome = std::make_shared<Outcome>();
    // The strings are captured by value because the job may be created after the caller has
    // returned.
    QMetaObject::invokeMethod(keychainContext(), [outcome, op, service, key, value] {
        QKeychain::Job* job = makeJob(op, service, value);
        job->setKey(key);
        QObject::connect(job, &QKeychain::Job::finished, job, [outcome](QKeychain::Job* j) { finish(outcome, j); });
        job->start();
    });
    return outcome;
}

bool QtKeychainBackend::await(const std::shared_ptr<Outcome>& outcome) const
{
    const bool onMain =
        QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (outcome->done.tryAcquire(1, onMain ? m_mainThreadWaitMs : m_otherThreadWaitMs))
        return true;
    // The job may finish between the timeout and this lock. If finish() came first, its result is
    // used; if not, overdue is set and counted here, and finish() will see it and lower the
    // counter again.
    QMutexLocker lock(&outcome->mutex);
    if (outcome->finished)
        return true;
    outcome->overdue = true;
    overdueJobs.fetch_add(1);
    return false;
}

std::optional<QString> QtKeychainBackend::read(const QString& service, const QString& key)
{
    if (stalled())
        return std::nullopt;
    const auto outcome = submit(Op::read, service, key, {});
    // error and text are read without the mutex: await() returns true only after finish() has set
    // them.
    if (!await(outcome) || outcome->error != QKeychain::NoError)
        return std::nullopt;
    return outcome->text;
}

void QtKeychainBackend::write(const QString& service, const QString& key, const QString& value)
{
    // Queued before stalled() is looked at, so a change is still submitted while the service
    // hangs; only the waiting is skipped.
    const auto outcome = submit(Op::write, service, key, value);
    if (!stalled())
        await(outcome);
}

void QtKeychainBackend::remove(const QString& service, const QString& key)
{
    const auto outcome = submit(Op::remove, service, key, {});
    if (!stalled())
        await(outcome);
}
