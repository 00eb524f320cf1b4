#pragma once
// Drives that can stop answering: FUSE drives (their data come from a
// program of their own, which may hang or be stopped) and network drives
// (whose server may be gone). A system call on such a drive can wait for
// good; on the window's thread that would hold up every window.
//
// So a file step on such a drive runs on a worker thread of its own, and
// the thread that asked waits for it at most kDeadlineMs with no answer (a
// reading whose entries keep coming answers, and is waited for as long as
// they come). Past that the step fails with 71 (the drive is not ready),
// with a message that names the drive and says it is not answering, and
// the drive is marked as not answering: every later step on it fails at
// once, with no second wait and no second thread, until the call that was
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
// only. One poll of the mount table while it stands still.
std::optional<Drive> driveOf(const QString& host);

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
// Runs work on a worker for the drives and waits as the header says;
// throws the work's own exception, or notAnsweringError.
void runOn(const std::vector<Drive>& drives, std::function<void()> work);
// Runs f on the thread waiting for this worker's work (see onCaller).
void callOnCaller(const std::function<void()>& f);
std::vector<Drive> drivesOf(const QStringList& hosts);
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
    const std::vector<Drive> drives = detail::drivesOf(hosts);
    if (drives.empty()) return work();
    auto w = std::make_shared<F>(std::move(work));
    if constexpr (std::is_void_v<R>) {
        detail::runOn(drives, [w] { (*w)(); });
    } else {
        auto out = std::make_shared<std::optional<R>>();
        detail::runOn(drives, [w, out] { out->emplace((*w)()); });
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

// A road that shows no message of its own (a pane's lists refreshing, a
// search walk): while one is open, a failure of a stall is told once a
// stall, in a notice (fs::setNoticeSink) after the step. Elsewhere the
// window that asked shows the error as its own message, and that tells the
// stall: a road without a message of its own that meets it later (the
// pane a failed paste refreshes) adds no notice.
class Quiet {
  public:
    Quiet();
    ~Quiet();
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

  private:
    bool m_was;
};

// Tests: another deadline in milliseconds; 0 restores kDeadlineMs.
void setDeadline(int ms);
// Tests: how many workers are running now (stuck ones included).
int workersRunning();

} // namespace plat::stalls
