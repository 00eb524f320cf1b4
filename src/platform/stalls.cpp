#include "platform/stalls.h"

#include "platform/drives.h"
#include "platform/fd.h"
#include "platform/mounts.h"
#include "platform/saverecords.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHash>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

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
    bool landed = false; // what the step was for stands (landed())
    // A request of the worker for the caller's thread.
    const std::function<void()>* request = nullptr;
    std::exception_ptr requestError;
    bool requestDone = false;
    std::atomic<quint64> progress{0};
    std::atomic<bool> givenUp{false}; // abandoned, as seen without the lock
    // The path the worker's call is on now (Touching); -1 every path.
    std::atomic<int> touching{-1};
    std::vector<std::shared_ptr<Mark>> marks;
    std::vector<int> driveOfHost; // each path's place among marks, -1 local
};

thread_local Job* t_job = nullptr;
thread_local bool t_quiet = false;
thread_local bool t_unasked = false;
std::atomic<int> g_workers{0};

struct State {
    int deadlineMs = kDeadlineMs;
    quint64 generation = ~quint64(0);
    QList<Drive> drives; // the table's drives that may stall
    QHash<QString, std::shared_ptr<Mark>> marks;
    Waiting* waiting = nullptr;
    int waits = 0;       // waits of the window's thread in progress
    QStringList notices; // held while a wait lets events run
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

bool onWindowThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Shows a notice once the window's thread is free: never from inside a
// wait, whose events run in the middle of a step.
void showNotice(const QString& text)
{
    State& s = state();
    if (s.waits > 0) {
        s.notices.append(text);
        return;
    }
    fs::detail::notice(text);
}

void postNotice(const QString& text)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [text] { showNotice(text); }, Qt::QueuedConnection);
    else
        fs::detail::notice(text);
}

// Tells the user of a stall found on a road that shows no message of its
// own, once, after the step that found it.
void tellOnce(const std::shared_ptr<Mark>& mark, const QString& text)
{
    // Elsewhere the window that asked shows the error as its message, and
    // that tells this stall: no notice repeats it.
    if (mark->told) return;
    mark->told = true;
    if (t_quiet) postNotice(text);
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

std::optional<Drive> deepestHolding(const QList<Drive>& all, const QString& host)
{
    const Drive* best = nullptr;
    for (const Drive& d : all)
        if (mounts::pointHolds(d.point, host) && (!best || d.point.size() >= best->point.size()))
            best = &d;
    if (!best) return std::nullopt;
    return *best;
}

// The drives a stall of the job's worker now lies on: the drive of the
// path its call is on, or every drive of the step where it did not say;
// none while the call is on a local drive (slow, but it does not stop).
std::vector<std::shared_ptr<Mark>> blamed(const Job& job)
{
    const int at = job.touching.load();
    if (at < 0 || at >= int(job.driveOfHost.size())) return job.marks;
    const int drive = job.driveOfHost[size_t(at)];
    if (drive < 0) return {};
    return {job.marks[size_t(drive)]};
}

// How long the window's thread waits on a worker before it lets events
// run: a step that answers at once runs no handler inside it.
constexpr auto kQuietWait = std::chrono::milliseconds(100);
// How often events run while it waits: a frame, about.
constexpr auto kEventSlice = std::chrono::milliseconds(15);

// Marks the drives a stall lies on; the user was told where told.
void markStuck(const std::vector<std::shared_ptr<Mark>>& marks, bool told)
{
    for (const auto& mark : marks) {
        if (!mark->stuck.exchange(true)) mark->told = false; // a new stall
        if (told) mark->told = true;
    }
}

// As many links as the kernel follows in one path before it gives up
// (ELOOP): a walk that meets more met a loop, and so would the step.
constexpr int kMostLinks = 40;

// A folder's descriptor for looking up names in it, and nothing else:
// nothing is read, a link is not followed.
int openToLookIn(int at, const char* name)
{
    return ::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The path, relative to `at`, with no link followed on the way (openat2,
// RESOLVE_NO_SYMLINKS): a descriptor where it has none, otherwise -1 with
// errno (ELOOP where a link is met; ENOSYS on a kernel before 5.6).
int openWithoutLinks(int at, const QByteArray& path, int flags = 0)
{
    open_how how{};
    how.flags = quint64(O_PATH | O_CLOEXEC | flags);
    how.resolve = RESOLVE_NO_SYMLINKS;
    return int(::syscall(SYS_openat2, at, path.constData(), &how, sizeof how));
}

// Whether the kernel, failing with this, stops before any link: the name
// is missing, closed to us, a file on the way, or too long.
bool stopsThere(int error)
{
    return error == ENOENT || error == ENOTDIR || error == EACCES || error == ENAMETOOLONG;
}

// Where a path leads by its links, as the kernel follows them, until it
// reaches a drive that may stop answering (by the table's text: its mount
// point is never looked at). Each link is read relative to the folder that
// holds it, opened on a local drive, so no look-up enters such a drive; a
// link on such a drive is never read (the path is that drive's already).
// None where the path stays on local drives, or where the kernel would
// stop before reaching such a drive (a name missing or closed to us, a
// loop).
std::optional<Drive> followLinks(const QList<Drive>& all, const QByteArray& path, QString* reached)
{
    std::deque<QByteArray> pending;
    for (const QByteArray& part : path.split('/'))
        if (!part.isEmpty()) pending.push_back(part);
    QByteArray at = "/"; // where the walk stands: a folder of a local drive, no link on the way
    Fd dir(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) return std::nullopt;
    const auto join = [](const QByteArray& folder, const QByteArray& name) {
        return folder == "/" ? '/' + name : folder + '/' + name;
    };
    // The folders ahead up to the last name are passed in one look where
    // no link is among them, short of a mount point of such a drive, which
    // is never looked at. False where the kernel stops there too.
    bool linkAhead = false; // a look found one: name by name up to it
    const auto passPlainFolders = [&] {
        if (linkAhead) return true;
        QByteArray folder = at, rel;
        std::size_t k = 0;
        for (; k + 1 < pending.size(); ++k) {
            const QByteArray& name = pending[k];
            if (name == "." || name == "..") break;
            const QByteArray next = join(folder, name);
            if (deepestHolding(all, drives::hostString(next))) break;
            folder = next;
            rel += rel.isEmpty() ? name : '/' + name;
        }
        if (k < 2) return true; // one folder is as soon looked at by itself
        Fd passed(openWithoutLinks(dir.get(), rel, O_DIRECTORY));
        if (!passed.valid()) {
            if (stopsThere(errno)) return false;
            linkAhead = true;
            return true;
        }
        dir = std::move(passed);
        at = folder;
        pending.erase(pending.begin(), pending.begin() + qsizetype(k));
        return true;
    };
    int links = 0;
    while (!pending.empty()) {
        if (!passPlainFolders()) return std::nullopt;
        const QByteArray name = pending.front();
        pending.pop_front();
        if (name == ".") continue;
        if (name == "..") {
            // The folder above where the walk stands, as the kernel takes
            // it: above a link's target, not above the link.
            if (at == "/") continue;
            Fd up(::openat(dir.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (!up.valid()) return std::nullopt;
            dir = std::move(up);
            at.truncate(std::max<qsizetype>(at.lastIndexOf('/'), 1));
            continue;
        }
        const QByteArray next = join(at, name);
        // A name that is such a drive's mount point (or lies on one: a link
        // led onto it) is told by the table, never looked at.
        if (auto d = deepestHolding(all, drives::hostString(next))) {
            if (reached) {
                QByteArray whole = next;
                for (const QByteArray& rest : pending)
                    whole += '/' + rest;
                *reached = drives::hostString(whole);
            }
            return d;
        }
        if (!pending.empty()) {
            Fd sub(openToLookIn(dir.get(), name.constData()));
            if (sub.valid()) {
                dir = std::move(sub);
                at = next;
                continue;
            }
            // Missing, or not to be searched: the kernel stops here too.
            if (errno != ENOTDIR && errno != ELOOP) return std::nullopt;
        }
        char target[PATH_MAX];
        const ssize_t n = ::readlinkat(dir.get(), name.constData(), target, sizeof target);
        // Not a link (a file on the way, the last name), or not there.
        if (n <= 0 || n >= ssize_t(sizeof target)) return std::nullopt;
        if (++links > kMostLinks) return std::nullopt;
        linkAhead = false;
        const QByteArray to(target, n);
        const QList<QByteArray> parts = to.split('/');
        for (auto it = parts.crbegin(); it != parts.crend(); ++it)
            if (!it->isEmpty()) pending.push_front(*it);
        if (to.startsWith('/')) {
            dir.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (!dir.valid()) return std::nullopt;
            at = "/";
        }
    }
    return std::nullopt;
}

// The drive of `all` a host path is on, by its text or through its links.
std::optional<Drive> holdingOrLinkedTo(const QList<Drive>& all, const QString& host,
                                       QString* reached)
{
    if (auto d = deepestHolding(all, host)) {
        if (reached) *reached = host;
        return d;
    }
    QByteArray path;
    try {
        path = drives::hostBytes(host);
    } catch (const FileError&) {
        return std::nullopt; // no path the system knows
    }
    if (!path.startsWith('/')) return std::nullopt;
    // A path with no link on it is what its text says: one look, which
    // follows nothing and so never reaches such a drive (its text holds
    // none of their mount points).
    const int fd = openWithoutLinks(AT_FDCWD, path);
    if (fd >= 0) {
        ::close(fd);
        return std::nullopt;
    }
    // Otherwise (a link on the way, or no such look on this system) the
    // links are followed.
    if (stopsThere(errno)) return std::nullopt;
    return followLinks(all, path, reached);
}

} // namespace

std::optional<Drive> driveOf(const QString& host, QString* reached)
{
    const QList<Drive>& all = drivesNow();
    if (all.isEmpty()) return std::nullopt; // local drives only: nothing more to look at
    return holdingOrLinkedTo(all, host, reached);
}

bool LinkLook::driveRoot(const char* name)
{
    if (m_direct < 0) m_direct = detail::onWorker() || drivesNow().isEmpty();
    if (m_direct) return false;
    QString host = m_folder;
    if (!host.endsWith('/')) host += '/';
    host += drives::hostString(QByteArray(name));
    for (const Drive& d : drivesNow())
        if (d.point == host) return true;
    return false;
}

bool LinkLook::look(const char* name, struct stat* st)
{
    if (m_direct < 0) m_direct = detail::onWorker() || drivesNow().isEmpty();
    if (m_direct) return ::fstatat(m_dir, name, st, 0) == 0;
    // A mount point is a folder; its drive is asked nothing.
    if (driveRoot(name)) {
        *st = {};
        st->st_mode = S_IFDIR | 0755;
        return true;
    }
    // Only a link leads elsewhere; a name whose kind the folder did not
    // tell is looked at first.
    if (::fstatat(m_dir, name, st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0) return false;
    if (!S_ISLNK(st->st_mode)) return true;
    QString host = m_folder;
    if (!host.endsWith('/')) host += '/';
    host += drives::hostString(QByteArray(name));
    if (!driveOf(host)) return ::fstatat(m_dir, name, st, 0) == 0;
    // The worker owns what it uses: a descriptor of the folder of its own.
    auto dir = std::make_shared<Fd>(::fcntl(m_dir, F_DUPFD_CLOEXEC, 0));
    if (!dir->valid()) return false;
    const QByteArray bytes(name);
    // Nobody asked for what this link leads to: the reading goes on
    // without the name once the drive has said nothing for the deadline,
    // and the stall is told once.
    const Unasked unasked;
    try {
        const auto got = run(host, [dir, bytes] {
            std::pair<bool, struct stat> out{};
            out.first = ::fstatat(dir->get(), bytes.constData(), &out.second, 0) == 0;
            return out;
        });
        *st = got.second;
        return got.first;
    } catch (const FileError& e) {
        if (e.cause() != FileCause::NotAnswering) throw;
        return false;
    }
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

QString boxText(const Drive& drive)
{
    return QStringLiteral("%1 is not answering.\n\nThe program waits for it, and goes on by "
                          "itself once it answers. Stop gives up what was asked of it: nothing "
                          "more is written there, and the other drives go on.")
        .arg(shownName(drive));
}

Waiting::~Waiting() = default;

void Waiting::runEvents(bool boxUp)
{
    QEventLoop::ProcessEventsFlags flags = QEventLoop::X11ExcludeTimers;
    if (!boxUp) flags |= QEventLoop::ExcludeUserInputEvents;
    QCoreApplication::processEvents(flags);
}

void setWaiting(Waiting* waiting)
{
    state().waiting = waiting;
}

Waiting* waiting()
{
    return state().waiting;
}

bool waitingNow()
{
    return state().waits > 0;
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

Plan planFor(const QStringList& hosts)
{
    Plan plan;
    const QList<Drive>& all = drivesNow();
    if (all.isEmpty()) return plan; // local drives only: nothing more to look at
    for (const QString& h : hosts) {
        int at = -1;
        if (!h.isEmpty()) {
            if (auto d = holdingOrLinkedTo(all, h, nullptr)) {
                for (size_t i = 0; i < plan.drives.size() && at < 0; ++i)
                    if (keyOf(plan.drives[i]) == keyOf(*d)) at = int(i);
                if (at < 0) {
                    at = int(plan.drives.size());
                    plan.drives.push_back(std::move(*d));
                }
            }
        }
        plan.driveOfHost.push_back(at);
    }
    return plan;
}

namespace {

// A wait of the window's thread: events held back for its end.
class WindowWait {
  public:
    WindowWait() { ++state().waits; }
    ~WindowWait()
    {
        State& s = state();
        if (--s.waits > 0 || s.notices.isEmpty()) return;
        for (const QString& text : std::exchange(s.notices, {}))
            postNotice(text);
    }
    WindowWait(const WindowWait&) = delete;
    WindowWait& operator=(const WindowWait&) = delete;
};

// The box, up while the worker says nothing; it goes when the drive
// answers or the wait ends either way.
class Box {
  public:
    explicit Box(Waiting* w) : m_w(w) {}
    ~Box() { close(); }
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;
    bool up() const { return m_up; }
    void show(const QString& text)
    {
        m_up = true;
        m_w->showBox(text);
    }
    void close()
    {
        if (!m_up) return;
        m_up = false;
        m_w->closeBox();
    }
    bool stopped() const { return m_up && m_w->stopPressed(); }

  private:
    Waiting* m_w;
    bool m_up = false;
};

} // namespace

bool runOn(const Plan& plan, std::function<void()> work)
{
    auto job = std::make_shared<Job>();
    for (const Drive& d : plan.drives) {
        auto mark = markOf(d);
        // Its call is still out: no second wait, no second thread.
        if (mark->stuck.load()) refuse(mark);
        job->marks.push_back(std::move(mark));
    }
    job->driveOfHost = plan.driveOfHost;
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
        return true;
    }

    State& s = state();
    // The window's thread lets its windows repaint while it waits, and
    // asks the user, through the box, before it gives up a step the user
    // asked for. A wait inside another wait's events is a reading nobody
    // asked for: one box at a time.
    const bool window = onWindowThread();
    Waiting* w = window ? s.waiting : nullptr;
    const bool ask = w && !t_unasked && s.waits == 0;
    std::optional<WindowWait> windowWait;
    if (w) windowWait.emplace();
    Box box(w);

    std::unique_lock<std::mutex> lock(job->m);
    const auto silence = std::chrono::milliseconds(s.deadlineMs);
    const Clock::time_point began = Clock::now();
    Clock::time_point heard = began; // the last sign of life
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
            heard = Clock::now(); // it asked: it is answering
            continue;
        }
        Clock::time_point until = heard + silence;
        if (w) until = std::min(until, Clock::now() + kEventSlice);
        job->cv.wait_until(lock, until);
        if (job->done || (job->request && !job->requestDone)) continue;
        const Clock::time_point now = Clock::now();
        const quint64 p = job->progress.load();
        if (p != seen) { // answers keep coming: a slow drive, not a stalled one
            seen = p;
            heard = now;
            if (box.up()) {
                lock.unlock();
                box.close();
                lock.lock();
            }
        }
        if (w && now - began >= kQuietWait) {
            lock.unlock();
            w->runEvents(box.up());
            lock.lock();
            if (job->done) continue;
        }
        const bool stop = box.stopped();
        if (!stop && Clock::now() - heard < silence) continue;
        const std::vector<std::shared_ptr<Mark>> on = blamed(*job);
        if (on.empty()) continue; // a call on a local drive: slow, not stopped
        if (ask && !stop) {
            if (!box.up()) {
                lock.unlock();
                box.show(boxText(on.front()->drive));
                lock.lock();
            }
            continue;
        }
        // Given up: by the user, or at the deadline.
        markStuck(on, box.up());
        job->abandoned = true;
        job->givenUp = true;
        if (job->landed) {
            // What it was for stands: done, whatever its last call does.
            lock.unlock();
            job->cv.notify_all();
            return false;
        }
        lock.unlock();
        job->cv.notify_all();
        box.close();
        refuse(on.front());
    }
    lock.unlock();
    box.close();
    if (job->error) std::rethrow_exception(job->error);
    return true;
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

Touching::Touching(int host) : m_was(t_job ? t_job->touching.exchange(host) : -1) {}

Touching::~Touching()
{
    if (t_job) t_job->touching = m_was;
}

bool oneDrive(int a, int b)
{
    if (!t_job) return true;
    const std::vector<int>& of = t_job->driveOfHost;
    const auto at = [&of](int i) { return i >= 0 && i < int(of.size()) ? of[size_t(i)] : -1; };
    return at(a) == at(b);
}

void landed()
{
    if (!t_job) return;
    {
        std::lock_guard<std::mutex> lock(t_job->m);
        if (!t_job->abandoned) {
            t_job->landed = true;
            t_job->progress.fetch_add(1, std::memory_order_relaxed);
            return;
        }
    }
    raiseGivenUp();
}

bool givenUp()
{
    return t_job && t_job->givenUp.load();
}

void tellLater(const QString& text)
{
    postNotice(text);
}

Quiet::Quiet() : m_was(t_quiet)
{
    t_quiet = true;
}

Quiet::~Quiet()
{
    t_quiet = m_was;
}

Unasked::Unasked() : m_was(t_unasked)
{
    t_unasked = true;
}

Unasked::~Unasked()
{
    t_unasked = m_was;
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
