#pragma once
// Drives that can stop answering: FUSE drives (their data come from a
// program of their own, which may hang or be stopped) and network drives
// (whose server may be gone, or a link that is only slow or waking up). A
// system call on such a drive can wait for good; on the window's thread
// that would hold up every window.
//
// So a file step on such a drive runs on a worker thread of its own, and
// the thread that asked waits for it:
// - A step the user asked for waits as long as the drive answers, however
//   slowly (a reading whose entries keep coming, a copy or save whose
//   blocks keep coming). Once the drive has given no answer for
//   kDeadlineMs, a box names it and says it is not answering, with one
//   button, Stop; the step goes on meanwhile, and should the drive answer,
//   the box goes by itself and the step ends as if nothing had happened.
//   Stop gives the step up.
// - A reading the user did not ask for (Unasked: the other panes'
//   refresh, a re-read on a mount change, the search walk) is given up once
//   the drive has said nothing for kDeadlineMs: nothing is lost by reading
//   again later.
// - Without a box to show (no Waiting installed, or a thread other than
//   the window's) every step is given up as an unasked reading is.
// While the window's thread waits, its windows repaint and take no input
// (but the box's), so no handler runs twice at once.
//
// A step given up on fails with 71 (the drive is not ready), with a
// message that names the drive and says it is not answering, and that
// drive (the one whose call did not return, not the other drive of a
// copy) is marked as not answering: every later step on it fails at once,
// with no second wait and no second thread, until the call that was
// waiting returns (the drive answered) or the drive leaves the mount table
// (unmounted, or mounted anew, which makes it another drive). A call the
// system never returns keeps its worker, which holds nothing the program
// needs: the program still ends at once.
//
// A drive on a local disk is told from the mount table's text, with no
// system call into any drive, and keeps its direct calls: no thread, no
// cost per step but one look at whether the mount table moved.
#include "platform/fileerror.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include <sys/stat.h>

namespace plat::stalls {

// How long a step waits for a drive that gives no sign of life.
inline constexpr int kDeadlineMs = 2000;

// Whether a kind of file system (mountinfo's type field: "fuse.sshfs",
// "fuseblk", "nfs4", "cifs", ...) may stop answering. The one list.
bool kindMayStall(const QByteArray& type);

// A mounted drive that may stop answering.
struct Drive {
    quint64 mount = 0; // the system's number for the mount
    QString point;     // where it is mounted (host path)
    QByteArray type;
    QString source;
};

// The drive that may stop answering a host path lies on, told from the
// mount table's text (the deepest such mount point that holds the path:
// a walk to the path passes through it); none for a path on local drives
// only. A path that reaches such a drive through links on local drives
// (~/NAS leading to /mnt/nas) is that drive's too: the links are read
// where they lie, relative to the folder that holds each, as the kernel
// follows them, and nothing is asked of the drive they lead to (a name
// that is such a drive's mount point is told by the table, never looked
// at). `reached`, when given, receives the path as it reaches the drive
// (under its mount point). One poll of the mount table while it stands
// still; where the table holds such drives, one look with no link
// followed for a path with no link on it, and for one with links a look
// per run of folders without one, per link, and per folder before a link
// that such a look met.
std::optional<Drive> driveOf(const QString& host, QString* reached = nullptr);

// The error of a step on a drive that is not answering: 71, explained,
// with the message that names the drive.
FileError notAnsweringError(const Drive& drive);

// The error of a step on a drive whose program or server is gone, which the
// system tells at once (fileerror.h, driveGone): 68, the drive not there,
// cause FileCause::NotConnected, its detail the sentence that names the
// drive holding the host path as a stall's message names it, with the
// system's words for `errnum`. `onSource` as FileError's.
FileError notConnectedError(int errnum, const QString& host, bool onSource = false);

namespace detail {
bool onWorker();
// The drives a step's paths lie on that may stall, each once, and for
// each path the place of its drive among them (-1: a local drive).
struct Plan {
    std::vector<Drive> drives;
    std::vector<int> driveOfHost;
};
Plan planFor(const QStringList& hosts);
// Runs work on a worker for the plan's drives and waits as the header
// says; throws the work's own exception, or notAnsweringError. False where
// the step was given up after it had landed (see landed()): it is done,
// but what it would have handed back is not there.
bool runOn(const Plan& plan, std::function<void()> work);
// Runs f on the thread waiting for this worker's work (see onCaller).
void callOnCaller(const std::function<void()>& f);
} // namespace detail

// Runs a step that touches the paths `hosts`: at once where none may stall
// (or on a worker already), otherwise on a worker as the header says. The
// work must own what it uses (capture by value: a step given up on goes on
// until the system returns, after its caller has gone); what it returns is
// handed over once it is done, or dropped on the worker when given up.
template <class F> auto run(const QStringList& hosts, F work) -> decltype(work())
{
    using R = decltype(work());
    if (detail::onWorker()) return work();
    const detail::Plan plan = detail::planFor(hosts);
    if (plan.drives.empty()) return work();
    auto w = std::make_shared<F>(std::move(work));
    if constexpr (std::is_void_v<R>) {
        detail::runOn(plan, [w] { (*w)(); });
    } else {
        auto out = std::make_shared<std::optional<R>>();
        detail::runOn(plan, [w, out] { out->emplace((*w)()); });
        if (!*out) throw notAnsweringError(plan.drives.front());
        return std::move(**out);
    }
}

template <class F> auto run(const QString& host, F work) -> decltype(work())
{
    return run(QStringList{host}, std::move(work));
}

// What the program knows of drives, mounts and volumes belongs to the
// window's thread: a worker asks that thread, which runs f while it waits
// for the worker. Where that thread no longer waits (it gave the step up)
// f is not run and the step ends with notAnsweringError. On any other
// thread f runs at once.
template <class F> auto onCaller(F f) -> decltype(f())
{
    using R = decltype(f());
    if (!detail::onWorker()) return f();
    if constexpr (std::is_void_v<R>) {
        detail::callOnCaller(f);
    } else {
        std::optional<R> out;
        detail::callOnCaller([&] { out.emplace(f()); });
        return std::move(*out);
    }
}

// A worker's sign of life: a step that keeps getting answers (a folder's
// entries, a file's blocks, a copy's or a save's steps) tells each one,
// and is waited for while they come. A step its caller gave up on ends
// there (FileError 71), before it writes or names anything more. Nothing
// on any other thread.
void answering();

// On a worker: the calls from here to the end of the scope are made on
// the path at `host` in the list the step was run with (0 the first), so
// that a stall meanwhile is that path's drive's, and no other drive is
// named or marked for it. Outside any scope a stall is every drive's of
// the step. Nothing on any other thread.
class Touching {
  public:
    explicit Touching(int host);
    ~Touching();
    Touching(const Touching&) = delete;
    Touching& operator=(const Touching&) = delete;

  private:
    int m_was;
};
// On a worker: whether the step's paths at a and b lie on one drive (or
// both on local ones). True on any other thread.
bool oneDrive(int a, int b);

// On a worker, once what the step was for stands (a copy or a save has its
// name, new content in place is on the disk): a Stop from now on tells the
// step as done, since it is. Where the caller gave the step up before,
// throws as answering() does, and the step takes back what it did. Nothing
// on any other thread.
void landed();
// On a worker: whether its caller gave the step up (told it as failed).
bool givenUp();
// Tells the user, once the window's thread is free, of what a step given
// up on did after all (a replacement whose rename was under way when the
// user stopped it). From any thread.
void tellLater(const QString& text);

// A look at what a name in a folder a step reads leads to (fstatat,
// following a link), for a reading that keeps the kind of each entry. A
// link on a local drive may lead into a drive that may stop answering:
// that look is made as run() makes a step, and a drive not answering
// makes the name one that could not be looked at (false), told once as a
// road with no message of its own tells it (Quiet). Elsewhere, on a worker
// already, or where the mount table holds no such drive (decided at the
// first link, so a folder with none pays nothing), the look is made at
// once. The folder's descriptor must outlive the object.
class LinkLook {
  public:
    LinkLook(int dir, const QString& folderHost) : m_dir(dir), m_folder(folderHost) {}
    bool look(const char* name, struct stat* st);
    // Whether such a drive is mounted on the name itself: even a look at
    // the name asks that drive, so look() tells it as a folder, unasked.
    bool driveRoot(const char* name);

  private:
    int m_dir;
    QString m_folder;
    int m_direct = -1; // not yet decided
};

// A road that shows no message of its own (a pane's lists refreshing, a
// search walk): while one is open, a failure of a stall is told once a
// stall, in a notice (fs::setNoticeSink) after the step, unless the box
// told it already. Elsewhere the window that asked shows the error as its
// own message, and that tells the stall: a road without a message of its
// own that meets it later (the pane a failed paste refreshes) adds no
// notice.
class Quiet {
  public:
    Quiet();
    ~Quiet();
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

  private:
    bool m_was;
};

// A reading the user did not ask for (the other panes' refresh, a re-read
// on a mount change, the search walk): given up once the drive has said
// nothing for the deadline, never waited for with the box; quiet as
// Quiet is.
class Unasked {
  public:
    Unasked();
    ~Unasked();
    Unasked(const Unasked&) = delete;
    Unasked& operator=(const Unasked&) = delete;

  private:
    bool m_was;
    Quiet m_quiet;
};

// How the window's thread waits on such a drive: the program installs one
// that lets its windows repaint and shows the box (a message box of the
// platform's widgets); tests install one that records the box and presses
// Stop when they say.
class Waiting {
  public:
    virtual ~Waiting();
    // Lets pending events run: repaints, always; input only to the box
    // while it is up (it blocks the other windows). No timer runs.
    virtual void runEvents(bool boxUp);
    // Shows the box: text names the drive; one button, Stop.
    virtual void showBox(const QString& text) = 0;
    // Whether Stop was pressed since the box was shown.
    virtual bool stopPressed() = 0;
    // Takes the box away (the drive answered, or the step ended).
    virtual void closeBox() = 0;
};
// nullptr: none (every step is given up at the deadline, nothing repaints).
void setWaiting(Waiting* waiting);
Waiting* waiting();
// What the box says of a drive.
QString boxText(const Drive& drive);
// Whether the window's thread is waiting on such a drive now (its events
// then run inside a step).
bool waitingNow();

// Tests: another deadline in milliseconds; 0 restores kDeadlineMs.
void setDeadline(int ms);
// Tests: how many workers are running now (stuck ones included).
int workersRunning();

} // namespace plat::stalls
