#include "platform/stalls.h"

#include "platform/drives.h"
#include "platform/mounts.h"
#include "platform/saverecords.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace plat::stalls {

bool kindMayStall(const QByteArray& type)
{
    // FUSE: a program of its own answers (sshfs, rclone, ntfs-3g and
    // exfat-fuse sticks as fuseblk, ...). Network drives: a server does.
    if (type.startsWith("fuse")) return true; // fuse, fuseblk, fuse.sshfs, fuse.rclone, ...
    static const QByteArray kinds[] = {
        "nfs",   "nfs4",     "cifs",  "smb3",     "smbfs",     "9p",     "ceph",
        "afs",   "coda",     "davfs", "ncpfs",    "glusterfs", "lustre", "gfs2",
        "ocfs2", "orangefs", "sshfs", "virtiofs", "beegfs",    "gpfs",
    };
    for (const QByteArray& k : kinds)
        if (type == k) return true;
    return false;
}

namespace {

using Clock = std::chrono::steady_clock;

// What is known of one mounted drive that may stall.
struct Mark {
    Drive drive;
    // Its worker has a call the caller gave up on: the drive is not
    // answering until that call returns.
    std::atomic<bool> stuck{false};
    bool told = false; // this stall was shown to the user (window's thread)
};

struct Job {
    std::mutex m;
    std::condition_variable cv;
    std::function<void()> work;
    std::exception_ptr error;
    bool done = false;
    bool abandoned = false;
    // A request of the worker for the caller's thread.
    const std::function<void()>* request = nullptr;
    std::exception_ptr requestError;
    bool requestDone = false;
    std::atomic<quint64> progress{0};
    std::atomic<bool> givenUp{false}; // abandoned, as seen without the lock
    std::vector<std::shared_ptr<Mark>> marks;
};

thread_local Job* t_job = nullptr;
thread_local bool t_quiet = false;
std::atomic<int> g_workers{0};

struct State {
    int deadlineMs = kDeadlineMs;
    quint64 generation = ~quint64(0);
    QList<Drive> drives; // the table's drives that may stall
    QHash<QString, std::shared_ptr<Mark>> marks;
};

State& state()
{
    static State s;
    return s;
}

QString keyOf(const Drive& d)
{
    return QString::number(d.mount) + QChar(0) + d.point + QChar(0) + d.source + QChar(0) +
           QString::fromUtf8(d.type);
}

// The drives that may stall, learnt again once the mount table moved; a
// drive no longer in it is forgotten with its mark.
const QList<Drive>& drivesNow()
{
    State& s = state();
    const quint64 now = mounts::generation();
    if (now == s.generation) return s.drives;
    s.generation = now;
    s.drives.clear();
    QSet<QString> present;
    for (const mounts::Mount& m : mounts::mountsOfKinds(mounts::systemTableText(), kindMayStall)) {
        Drive d{m.id, m.point, m.type, m.source};
        present.insert(keyOf(d));
        s.drives.append(std::move(d));
    }
    for (auto it = s.marks.begin(); it != s.marks.end();)
        it = present.contains(it.key()) ? std::next(it) : s.marks.erase(it);
    return s.drives;
}

std::shared_ptr<Mark> markOf(const Drive& d)
{
    std::shared_ptr<Mark>& m = state().marks[keyOf(d)];
    if (!m) {
        m = std::make_shared<Mark>();
        m->drive = d;
    }
    return m;
}

// The drive as the user knows it: its letter where a drive of the table
// stands on its mount point, else the mount point as a path.
QString shownName(const Drive& d)
{
    for (const DriveEntry& e : drives::table())
        if (e.hostRoot == d.point) {
            // As the drive lists show it: a label's odd characters as names show them.
            const QString label =
                e.label.isEmpty() ? QString() : drives::displayName(drives::nameToWindows(e.label));
            return label.isEmpty() ? QStringLiteral("Drive %1:").arg(e.letter)
                                   : QStringLiteral("Drive %1: [%2]").arg(e.letter).arg(label);
        }
    const QString win = drives::toWindows(drives::hostBytes(d.point));
    return QStringLiteral("The drive at %1")
        .arg(win.isEmpty() ? d.point : drives::displayName(win));
}

// Tells the user of a stall once: a road that shows no message of its own
// in a notice after the step that found it; elsewhere the window that asked
// shows the error as its message, which tells the stall, so a refresh after
// it (the pane a failed paste refreshes) adds no second box.
void tellOnce(const std::shared_ptr<Mark>& mark, const QString& text)
{
    if (mark->told) return;
    mark->told = true;
    if (!t_quiet) return;
    const auto show = [text] { fs::detail::notice(text); };
    if (QCoreApplication::instance())
        QTimer::singleShot(0, QCoreApplication::instance(), show);
    else
        show();
}

// What a step its caller gave up on meets at its next step: it ends there.
[[noreturn]] void raiseGivenUp()
{
    throw FileError(ErrDiskNotReady, QStringLiteral("not answering"), FileCause::NotAnswering);
}

[[noreturn]] void refuse(const std::shared_ptr<Mark>& mark)
{
    FileError e = notAnsweringError(mark->drive);
    tellOnce(mark, e.message());
    throw e;
}

} // namespace

namespace {

std::optional<Drive> deepestHolding(const QList<Drive>& all, const QString& host)
{
    const Drive* best = nullptr;
    for (const Drive& d : all)
        if (mounts::pointHolds(d.point, host) && (!best || d.point.size() >= best->point.size()))
            best = &d;
    if (!best) return std::nullopt;
    return *best;
}

} // namespace

std::optional<Drive> driveOf(const QString& host)
{
    return deepestHolding(drivesNow(), host);
}

FileError notAnsweringError(const Drive& drive)
{
    const double seconds = state().deadlineMs / 1000.0;
    const QString text =
        QStringLiteral("%1 is not answering: it has given no answer for %2 %3. Nothing on it "
                       "can be reached until it answers again; the other drives go on.")
            .arg(shownName(drive))
            .arg(seconds)
            .arg(seconds == 1 ? QStringLiteral("second") : QStringLiteral("seconds"));
    FileError e(ErrDiskNotReady, text, FileCause::NotAnswering, false, true);
    e.setMessage(text);
    return e;
}

FileError notConnectedError(int errnum, const QString& host, bool onSource)
{
    // What the program knows of drives and mounts is the window thread's;
    // the mount table's text asks nothing of the drive.
    const QString name = onCaller([&host] {
        const auto m = mounts::mountHolding(mounts::systemTableText(), host);
        return shownName(m ? Drive{m->id, m->point, m->type, m->source} : Drive{0, host, {}, {}});
    });
    const QString text =
        QStringLiteral("%1 is not connected: the program or server that answers for it has gone "
                       "(%2). Nothing on it can be reached until it is connected again; the "
                       "other drives go on.")
            .arg(name, errorText(errnum));
    return FileError(ErrDeviceUnavailable, text, FileCause::NotConnected, onSource);
}

namespace detail {

bool onWorker()
{
    return t_job != nullptr;
}

std::vector<Drive> drivesOf(const QStringList& hosts)
{
    std::vector<Drive> out;
    const QList<Drive>& all = drivesNow();
    if (all.isEmpty()) return out; // local drives only: nothing more to look at
    for (const QString& h : hosts) {
        if (h.isEmpty()) continue;
        auto d = deepestHolding(all, h);
        if (!d) continue;
        bool known = false;
        for (const Drive& o : out)
            known = known || keyOf(o) == keyOf(*d);
        if (!known) out.push_back(std::move(*d));
    }
    return out;
}

void runOn(const std::vector<Drive>& drives, std::function<void()> work)
{
    auto job = std::make_shared<Job>();
    for (const Drive& d : drives) {
        auto mark = markOf(d);
        // Its call is still out: no second wait, no second thread.
        if (mark->stuck.load()) refuse(mark);
        job->marks.push_back(std::move(mark));
    }
    job->work = std::move(work);
    ++g_workers;
    try {
        std::thread([job] {
            t_job = job.get();
            try {
                job->work();
            } catch (...) { // any failure goes to the waiting thread, which rethrows it
                job->error = std::current_exception();
            }
            t_job = nullptr;
            std::function<void()> left;
            {
                std::lock_guard<std::mutex> lock(job->m);
                job->done = true;
                if (job->abandoned) {
                    // The drive answered after all: it is tried again.
                    for (const auto& mark : job->marks)
                        mark->stuck = false;
                    left = std::move(job->work); // what it holds goes here
                }
            }
            job->cv.notify_all();
            left = nullptr;
            --g_workers;
        }).detach();
    } catch (const std::system_error&) {
        --g_workers;
        job->work(); // no thread to be had: the call is made as before
        return;
    }
    std::unique_lock<std::mutex> lock(job->m);
    const auto wait = std::chrono::milliseconds(state().deadlineMs);
    Clock::time_point until = Clock::now() + wait;
    quint64 seen = job->progress.load();
    while (!job->done) {
        if (job->request && !job->requestDone) {
            const std::function<void()>* f = job->request;
            lock.unlock();
            std::exception_ptr err;
            try {
                (*f)();
            } catch (...) { // handed to the worker that asked, which rethrows it
                err = std::current_exception();
            }
            lock.lock();
            job->requestError = err;
            job->requestDone = true;
            job->cv.notify_all();
            until = Clock::now() + wait; // it asked: it is answering
            continue;
        }
        if (job->cv.wait_until(lock, until) != std::cv_status::timeout) continue;
        if (job->done || (job->request && !job->requestDone)) continue;
        const quint64 now = job->progress.load();
        if (now != seen) { // answers keep coming: a slow drive, not a stalled one
            seen = now;
            until = Clock::now() + wait;
            continue;
        }
        job->abandoned = true;
        job->givenUp = true;
        for (const auto& mark : job->marks) {
            if (!mark->stuck.exchange(true)) mark->told = false; // a new stall
        }
        lock.unlock();
        job->cv.notify_all();
        refuse(job->marks.front());
    }
    lock.unlock();
    if (job->error) std::rethrow_exception(job->error);
}

void callOnCaller(const std::function<void()>& f)
{
    Job* job = t_job;
    std::unique_lock<std::mutex> lock(job->m);
    if (job->abandoned) raiseGivenUp();
    job->request = &f;
    job->requestDone = false;
    job->cv.notify_all();
    job->cv.wait(lock, [job] { return job->requestDone || job->abandoned; });
    const bool served = job->requestDone;
    job->request = nullptr;
    job->requestDone = false;
    const std::exception_ptr err = std::exchange(job->requestError, nullptr);
    if (!served) raiseGivenUp();
    if (err) std::rethrow_exception(err);
}

} // namespace detail

void answering()
{
    if (!t_job) return;
    // A step given up on that gets its answer after all goes no further:
    // nothing is written that the user was told was not.
    if (t_job->givenUp.load(std::memory_order_relaxed)) raiseGivenUp();
    t_job->progress.fetch_add(1, std::memory_order_relaxed);
}

Quiet::Quiet() : m_was(t_quiet)
{
    t_quiet = true;
}

Quiet::~Quiet()
{
    t_quiet = m_was;
}

void setDeadline(int ms)
{
    state().deadlineMs = ms > 0 ? ms : kDeadlineMs;
}

int workersRunning()
{
    return g_workers.load();
}

} // namespace plat::stalls
