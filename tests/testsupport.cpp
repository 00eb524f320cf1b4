/*
 * Test helpers that set up hosts for tests: temporary drive letters, loop-mounted and FUSE drives,
 * and a private home folder. They also run work in forked children under a deadline, stop and
 * resume other processes, and replace the platform layer's seams with recording or scripted
 * objects. Most helpers follow one pattern: the constructor installs a seam or takes a resource,
 * and the destructor clears the seam or releases the resource. Such an object must therefore
 * outlive every call it answers. A forked child hands its result back through a pipe, which
 * finishChild drains until end of file or the deadline.
 */
#include "testsupport.h"

#include "controls/controls.h"
#include "mainwindow/form1.h"
#include "platform/drives.h"
#include "platform/filedialog.h"
#include "platform/filesys.h"
#include "platform/mounts.h"
#include "platform/volumes.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <vector>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Version 3 of the capability interface splits the 64 capability bits into two 32-bit words, hence
// two data entries; pid 0 in the header means the calling thread. Returns whether capget
// succeeded.
bool readCaps(__user_cap_header_struct& head, __user_cap_data_struct (&data)[2])
{
    head = {_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &head, data) == 0;
}

// Reads the current sets, then sets or clears each capability's effective bit and writes all sets
// back. On failure the reason goes into *why, so why must not be null.
bool setEffective(const QList<unsigned>& caps, bool on, QString* why)
{
    __user_cap_header_struct head;
    __user_cap_data_struct data[2];
    if (!readCaps(head, data)) {
        *why = QString("capget: %1").arg(std::strerror(errno));
        return false;
    }
    for (unsigned cap : caps) {
        // The word is cap / 32 and the bit is cap % 32: capability 33, for example, is bit 1u << 1
        // in data[1].
        const __u32 bit = 1u << (cap % 32);
        if (on)
            data[cap / 32].effective |= data[cap / 32].permitted & bit;
        else
            data[cap / 32].effective &= ~bit;
    }
    if (::syscall(SYS_capset, &head, data) != 0) {
        *why = QString("capset: %1").arg(std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace

// A process that is not root has no superuser override to lose, so the guard counts as active
// without any capset call. As root, it is active only if the drop worked, and m_why then names
// what could not be dropped.
WithoutCapabilities::WithoutCapabilities(std::initializer_list<unsigned> caps, const QString& what)
    : m_caps(caps)
{
    if (::geteuid() != 0) {
        m_active = true;
        return;
    }
    m_dropped = setEffective(m_caps, false, &m_why);
    m_active = m_dropped;
    if (!m_active) m_why = what + " could not be dropped (" + m_why + ")";
}

// Raises the bits again only when this object dropped them; a failure here is ignored.
WithoutCapabilities::~WithoutCapabilities()
{
    QString ignored;
    if (m_dropped) setEffective(m_caps, true, &ignored);
}

// Drops the three capabilities that let root pass file mode and ownership checks, so that
// permission errors show up even when the tests run as root.
PermissionsBind::PermissionsBind()
    : WithoutCapabilities({CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER},
                          "the superuser's override of file permissions")
{
}

// A file that cannot be opened yields the literal "<missing>", so an unreadable file compares
// differently from an empty one.
QByteArray contents(const QString& hostPath)
{
    QFile f(hostPath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Column 0 text of each model row, in row order; the view must have a model.
QStringList entries(const QAbstractItemView* list)
{
    QStringList out;
    const QAbstractItemModel* m = list->model();
    for (int i = 0; i < m->rowCount(); ++i)
        out.append(m->index(i, 0).data().toString());
    return out;
}

// The pane's drive list is refreshed first. Then its folder and file lists are both pointed at the
// same Windows-style folder, and the file pattern is widened to every name.
void showFolder(int pane, const QString& winFolder)
{
    DriveView& p = Form1::get().Pane(pane);
    p.drive->Refresh();
    p.dir->setPath(winFolder);
    p.file->setPath(winFolder);
    p.file->setPattern("*.*");
}

// Selects each name by exact match and returns false at the first name not found, leaving earlier
// selections in place. A null current makes the last name current. An empty but non-null current
// leaves the current row as it is.
bool selectFiles(int pane, const QStringList& names, const QString& current)
{
    ctl::FileListBox* l = Form1::get().Pane(pane).file;
    // Linear search that returns -1 when the name is absent.
    auto rowOf = [l](const QString& name) {
        for (int i = 0; i < l->ListCount(); ++i)
            if (l->List(i) == name) return i;
        return -1;
    };
    for (const QString& name : names) {
        const int r = rowOf(name);
        if (r < 0) return false;
        l->setSelected(r, true);
    }
    const QString focus = current.isNull() && !names.isEmpty() ? names.last() : current;
    if (focus.isEmpty()) return true;
    const int r = rowOf(focus);
    if (r < 0) return false;
    // NoUpdate moves the current row without changing the selection made above.
    l->setCurrentRow(r, QItemSelectionModel::NoUpdate);
    return true;
}

// Only the folder list is given the path; the name is then looked up in the pane's file list as it
// stands. The first exact match is selected and made the list index.
bool pickFile(int pane, const QString& winFolder, const QString& name)
{
    DriveView& p = Form1::get().Pane(pane);
    p.dir->setPath(winFolder);
    for (int i = 0; i < p.file->ListCount(); ++i)
        if (p.file->List(i) == name) {
            p.file->setSelected(i, true);
            p.file->setListIndex(i);
            return true;
        }
    return false;
}

// Writes an uncompressed 24-bit bitmap of w by h pixels, all in one colour. Each row is padded to
// a multiple of 4 bytes: w = 5 gives 15 bytes, and (15 + 3) & ~3 = 16.
bool writeBitmap(const QString& hostPath, int w, int h, QRgb color)
{
    const int row = (w * 3 + 3) & ~3;
    // 54 bytes: a 14-byte file header followed by a 40-byte info header. Fields not set here stay
    // zero, including compression.
    QByteArray head(54, '\0');
    auto put32 = [&head](int at, quint32 v) { qToLittleEndian(v, head.data() + at); };
    head[0] = 'B';
    head[1] = 'M';
    // Total file size: for w = 5 and h = 2, 54 + 16 * 2 = 86.
    put32(2, 54 + quint32(row) * h);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    // A positive height stores rows bottom-up. Every row is the same here, so the order does not
    // matter.
    put32(22, h);
    qToLittleEndian<quint16>(1, head.data() + 26);
    qToLittleEndian<quint16>(24, head.data() + 28);
    put32(34, quint32(row) * h);
    // One padded row is built once and written h times; the padding bytes stay zero.
    QByteArray line(row, '\0');
    for (int x = 0; x < w; ++x) { // blue, green, red
        line[3 * x] = char(qBlue(color));
        line[3 * x + 1] = char(qGreen(color));
        line[3 * x + 2] = char(qRed(color));
    }
    QFile f(hostPath);
    if (!f.open(QIODevice::WriteOnly) || f.write(head) != head.size()) return false;
    for (int y = 0; y < h; ++y)
        if (f.write(line) != line.size()) return false;
    // Returns false on any short write, otherwise the result of the flush.
    return f.flush();
}

void isolateEnvironment()
{
    // Static, so every call in the process uses the same folder, and it is removed only at exit.
    static QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/.cache").toUtf8());
    qputenv("QUORBIX_REGISTRY", (home.path() + "/registry.sqlite3").toUtf8());
    QDir().mkpath(home.path() + "/.local/share");
    // Test mode makes QStandardPaths return test locations instead of the user's real ones.
    QStandardPaths::setTestModeEnabled(true);
}

// Forks. The child runs body, writes the returned bytes to the pipe, and leaves with _exit, so the
// copied process runs no atexit handlers or static destructors. If pipe or fork fails, the Child
// is returned as default-constructed.
Child startChild(const std::function<QByteArray()>& body)
{
    Child child;
    int fds[2];
    if (::pipe(fds) != 0) return child;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return child;
    }
    if (pid == 0) {
        ::close(fds[0]);
        const QByteArray out = body();
        // Continues after partial writes; an error or a zero-byte write stops the loop, and any
        // unwritten output is lost.
        for (qsizetype done = 0; done < out.size();) {
            const ssize_t n = ::write(fds[1], out.constData() + done, size_t(out.size() - done));
            if (n <= 0) break;
            done += n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    // The parent's write end is closed above. A read then returns 0 once the child's copy is
    // closed, which is how finishChild knows the child has ended.
    child.pid = pid;
    child.output = fds[0];
    return child;
}

// Collects output until end of file or the deadline; at the deadline the child gets SIGKILL and
// timedOut is set. The child is then reaped. exited is true only for a normal exit that came
// before the deadline, and signal is set when the child died from a signal.
ChildResult finishChild(Child child, int timeoutSeconds)
{
    ChildResult result;
    if (child.pid < 0) return result;
    timespec start;
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        timespec now;
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        // Milliseconds left. A negative nanosecond difference still works out: from 10.900 s to
        // 11.100 s this is 1 * 1000 + (-800000000 / 1000000) = 200 ms gone.
        const long left = timeoutSeconds * 1000L - ((now.tv_sec - start.tv_sec) * 1000L +
                                                    (now.tv_nsec - start.tv_nsec) / 1000000L);
        if (left <= 0) {
            result.timedOut = true;
            ::kill(child.pid, SIGKILL);
            break;
        }
        pollfd p{child.output, POLLIN, 0};
        const int r = ::poll(&p, 1, int(left));
        if (r < 0 && errno == EINTR) continue;
        // r == 0 means poll's wait ran out; the next pass recomputes left, finds it at or below
        // zero, and kills the child.
        if (r <= 0) continue;
        char buf[4096];
        const ssize_t n = ::read(child.output, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break; // the child closed its end: it has ended
        result.output.append(buf, n);
    }
    ::close(child.output);
    int status = 0;
    // Retried on EINTR. This also reaps a child that was killed above, so no zombie is left.
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exited = !result.timedOut && WIFEXITED(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

// Forks body and waits for its result in one call.
ChildResult inChild(const std::function<QByteArray()>& body, int timeoutSeconds)
{
    return finishChild(startChild(body), timeoutSeconds);
}

// Each check that fails sets m_why and returns with m_mounted false: root, loop control, mkfs,
// temporary folder, image, mkfs run, then mount.
LoopDrive::LoopDrive(const QString& type, int megabytes, const QStringList& mkfsOptions)
{
    if (::geteuid() != 0) {
        m_why = "a drive is mounted only as the superuser";
        return;
    }
    if (::access("/dev/loop-control", R_OK | W_OK) != 0) {
        m_why = "no loop devices here";
        return;
    }
    // Only these folders are searched, not PATH.
    const QString mkfs =
        QStandardPaths::findExecutable("mkfs." + type, {"/usr/sbin", "/sbin", "/usr/bin"});
    if (mkfs.isEmpty()) {
        m_why = "mkfs." + type + " is not installed";
        return;
    }
    if (!m_dir.isValid()) {
        m_why = "no temporary folder";
        return;
    }
    // Other users of a test reach the drive too.
    ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
    const QString image = m_dir.path() + "/drive.img";
    m_point = m_dir.path() + "/drive";
    QDir().mkpath(m_point);
    {
        QFile f(image);
        // The cast comes before the shift: 2048 << 20 would overflow an int. 64 MB gives 67108864
        // bytes.
        if (!f.open(QIODevice::WriteOnly) || !f.resize(qint64(megabytes) << 20)) {
            m_why = "no room for the drive's image";
            return;
        }
    }
    // Channels are merged so that m_why holds both outputs of a failed run. Each program gets up
    // to 120 s, and a crash or a nonzero exit code counts as failure.
    const auto runs = [this](const QString& program, const QStringList& args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0) {
            m_why = program + ": " + QString::fromLocal8Bit(p.readAll()).trimmed();
            return false;
        }
        return true;
    };
    // The mkfs options come first and the image path last.
    if (!runs(mkfs, QStringList(mkfsOptions) << image)) return;
    // mount(8) gives the loop device back when the drive is unmounted.
    if (!runs("mount", {"-o", "loop", image, m_point})) return;
    m_mounted = true;
}

LoopDrive::~LoopDrive()
{
    // When the constructor failed before mounting, there is nothing to unmount.
    if (!m_mounted) return;
    const QByteArray point = QFile::encodeName(m_point);
    // A file still open somewhere (a child killed half-way) holds it: it
    // goes as soon as that is closed.
    if (::umount2(point.constData(), 0) != 0) ::umount2(point.constData(), MNT_DETACH);
}

// syncfs runs first so that blocks of data just written are counted in f_bfree. Returns -1 if the
// open, sync or stat fails.
qint64 LoopDrive::freeBlocks() const
{
    struct statvfs v;
    const int fd = ::open(QFile::encodeName(m_point).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return -1;
    const bool ok = ::syncfs(fd) == 0 && ::fstatvfs(fd, &v) == 0;
    ::close(fd);
    return ok ? qint64(v.f_bfree) : -1;
}

// f_frsize is the unit f_bfree is counted in; freeBlocks() * blockSize() gives free bytes.
qint64 LoopDrive::blockSize() const
{
    struct statvfs v;
    return ::statvfs(QFile::encodeName(m_point).constData(), &v) == 0 ? qint64(v.f_frsize) : -1;
}

TempDrives::TempDrives(int count)
{
    QList<plat::DriveEntry> table;
    for (int i = 0; i < count; ++i) {
        auto* d = new QTemporaryDir;
        m_dirs.append(d);
        table.append({QChar('C' + i), QFileInfo(d->path()).canonicalFilePath(), QString()});
    }
    plat::drives::setTable(table);
    plat::drives::setCurrentFolder("C:\\");
}

// Moves the working directory out of the drive folders before they are deleted.
TempDrives::~TempDrives()
{
    QDir::setCurrent(QDir::tempPath());
    qDeleteAll(m_dirs);
}

// The letter must be in the table, since the result of find is used without a check.
QString TempDrives::host(QChar letter) const
{
    return plat::drives::find(letter)->hostRoot;
}

QString TempDrives::hostPath(const QString& winPath) const
{
    return plat::drives::toHost(winPath);
}

// Creates the parent folders, then writes; a file that cannot be opened is skipped without notice.
// Returns the Windows path so calls can be nested.
QString TempDrives::write(const QString& winPath, const QByteArray& content)
{
    const QString h = hostPath(winPath);
    QDir().mkpath(QFileInfo(h).absolutePath());
    QFile f(h);
    if (f.open(QIODevice::WriteOnly)) f.write(content);
    return winPath;
}

// Scans the numeric entries of /proc. A process matches when its first argument ends with
// quorbix_latefs and one argument equals the mount point exactly. Returns the first match in
// directory order, or 0 when none matches.
pid_t latefsProgram(const QString& point)
{
    const QByteArray bytes = QFile::encodeName(point);
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number) continue;
        QFile cmdline("/proc/" + entry + "/cmdline");
        if (!cmdline.open(QIODevice::ReadOnly)) continue;
        const QList<QByteArray> args = cmdline.readAll().split('\0');
        if (args.value(0).endsWith("quorbix_latefs") && args.contains(bytes)) return pid;
    }
    return 0;
}

// True only when every thread is in state T or t. A process with no readable task list, such as
// one that has ended, gives false.
bool isStopped(pid_t pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (threads.isEmpty()) return false;
    for (const QString& thread : threads) {
        QFile stat(tasks + '/' + thread + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) return false;
        const QByteArray text = stat.readAll();
        // The thread name sits in parentheses and may contain ')', so the last one is used. In "12
        // (a) b) T 1", the state is the byte two places after it.
        const qsizetype end = text.lastIndexOf(')'); // the name may hold anything
        const QByteArray state = text.mid(end + 2, 1);
        if (end <= 0 || (state != "T" && state != "t")) return false; // t: under a tracer
    }
    return true;
}

// Lists targets of this process's descriptors that are the folder itself or lie beneath it.
QStringList openUnder(const QString& folder)
{
    QStringList open;
    const QDir fds("/proc/self/fd");
    // A descriptor of a folder is a link to a folder: every entry counts.
    for (const QString& fd :
         fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const QByteArray link = QFile::encodeName(fds.filePath(fd));
        // readlink does not add a terminating NUL, so only n bytes are taken.
        const ssize_t n = ::readlink(link.constData(), target, sizeof target);
        const QString named = n > 0 ? QFile::decodeName(QByteArray(target, n)) : QString();
        // The '/' keeps "/a/bc" from counting as under "/a/b".
        if (named == folder || named.startsWith(folder + '/')) open.append(named);
    }
    return open;
}

// SIGSTOP arrives asynchronously, so the state is polled every 2 ms until all threads show
// stopped, for at most 10 s.
bool stopProcess(pid_t pid)
{
    if (pid <= 0 || ::kill(pid, SIGSTOP) != 0) return false;
    QElapsedTimer clock;
    clock.start();
    while (!isStopped(pid)) {
        if (clock.elapsed() > 10000) return false;
        QThread::msleep(2);
    }
    return true;
}

// The static initializer runs once per process: the first call unshares, and later calls reuse the
// outcome. Making "/" recursively private keeps mounts made here from spreading back to the parent
// namespace. failed holds 0 or the errno of whichever step failed; why is optional.
bool ownMountNamespace(QString* why)
{
    static const int failed =
        ::unshare(CLONE_NEWNS) == 0 &&
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
            ? 0
            : errno;
    if (failed && why)
        *why = QStringLiteral("no mount namespace of its own (needs root): %1")
                   .arg(std::strerror(failed));
    return failed == 0;
}

// Returns step's text. A NotAnswering FileError whose message names the share becomes the fixed
// verdict; any other FileError becomes its number and message. Other exceptions pass through.
QString stallVerdict(const std::function<QString()>& step, const QString& named)
{
    try {
        return step();
    } catch (const plat::FileError& e) {
        if (e.cause() == plat::FileCause::NotAnswering &&
            e.message().contains(named + " is not answering"))
            return QStringLiteral("71 naming the share");
        return QStringLiteral("error %1: %2").arg(e.number()).arg(e.message());
    }
}

// If the stop fails, out is returned with stopped false. Otherwise take() is timed while the
// program is stopped. The block's end destroys StoppedProcess, which resumes the program, and the
// stall workers then get up to 30 s to finish while events are processed.
WhileStopped takeWhileStopped(pid_t program, const std::function<QString()>& take)
{
    WhileStopped out;
    {
        StoppedProcess stopped(program);
        out.stopped = stopped.stopped();
        if (!out.stopped) return out;
        QElapsedTimer clock;
        clock.start();
        out.got = take();
        out.ms = clock.elapsed();
    }
    QElapsedTimer clock;
    clock.start();
    while (plat::stalls::workersRunning() > 0 && clock.elapsed() < 30000)
        QTest::qWait(20);
    return out;
}

// A watch thread sends SIGCONT once resume() is called or boundSeconds have passed, so the process
// is not left stopped if the test hangs. No thread is started when the stop fails.
StoppedProcess::StoppedProcess(pid_t pid, int boundSeconds) : m_pid(pid)
{
    m_stopped = stopProcess(pid);
    if (!m_stopped) return;
    m_watch = std::thread([this, boundSeconds] {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The m_resumed predicate makes a notify that comes before the wait, and any spurious
        // wake-up, harmless.
        m_wake.wait_for(lock, std::chrono::seconds(boundSeconds), [this] { return m_resumed; });
        ::kill(m_pid, SIGCONT);
    });
}

StoppedProcess::~StoppedProcess()
{
    resume();
}

// The flag is set under the mutex, so the watcher either sees it before waiting or is woken by the
// notify. join returns only after SIGCONT has been sent. A second call finds nothing to join.
void StoppedProcess::resume()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_resumed = true;
    }
    m_wake.notify_all();
    if (m_watch.joinable()) m_watch.join();
}

// Creates the folder and its parents; returns the Windows path.
QString TempDrives::mkdir(const QString& winPath)
{
    QDir().mkpath(hostPath(winPath));
    return winPath;
}

// Registers as the stalls' waiting box until destroyed.
RecordingWaiting::RecordingWaiting()
{
    plat::stalls::setWaiting(this);
}

RecordingWaiting::~RecordingWaiting()
{
    plat::stalls::setWaiting(nullptr);
}

// Each showing records its text and starts with stop not pressed.
void RecordingWaiting::showBox(const QString& text)
{
    shown.append(text);
    up = true;
    m_stopped = false;
    if (onShow) onShow();
}

// Once stopWhen reports true, stop stays pressed until the box closes, and stopWhen is no longer
// asked.
bool RecordingWaiting::stopPressed()
{
    if (!m_stopped && stopWhen && stopWhen()) m_stopped = true;
    return m_stopped;
}

void RecordingWaiting::closeBox()
{
    up = false;
    // Counts each close as a stop or as a wait that ended by itself.
    ++(m_stopped ? stops : wentByThemselves);
    m_stopped = false;
}

RecordingMessageBoxes::RecordingMessageBoxes()
{
    plat::setMessageBoxSeam(this);
    // The file layer's notices come up as boxes in the program.
    plat::fs::setNoticeSink(
        [](const QString& text) { plat::MsgBox(text, plat::vbOKOnly | plat::vbExclamation); });
}
RecordingMessageBoxes::~RecordingMessageBoxes()
{
    plat::fs::setNoticeSink({});
    plat::setMessageBoxSeam(nullptr);
}

// Records the box. Scripted answers are used in order; without one, the low three bits of style
// pick the button set, and its default is returned. For example, vbYesNo with an icon flag gives
// vbYes.
int RecordingMessageBoxes::msgBox(const QString& prompt, int style, const QString& title)
{
    boxes.append({prompt, style, title});
    if (!answers.isEmpty()) return answers.takeFirst();
    switch (style & 7) {
    case plat::vbAbortRetryIgnore:
        return plat::vbAbort;
    case plat::vbYesNoCancel:
    case plat::vbYesNo:
        return plat::vbYes;
    case plat::vbRetryCancel:
        return plat::vbRetry;
    default:
        return plat::vbOK;
    }
}

QString RecordingMessageBoxes::inputBox(const QString& prompt, const QString& title,
                                        const QString& def)
{
    // Style -1 marks an input box in the same record as the message boxes.
    boxes.append({prompt, -1, title});
    // Without a scripted answer, the default text is returned.
    if (!inputAnswers.isEmpty()) return inputAnswers.takeFirst();
    return def;
}

// Prompts of both kinds, in the order they came.
QStringList RecordingMessageBoxes::prompts() const
{
    QStringList out;
    for (const Box& b : boxes)
        out << b.prompt;
    return out;
}

// Clears the message box seam so real dialogs are shown, and watches every Show event in the
// application.
AnsweredRealBoxes::AnsweredRealBoxes()
{
    plat::setMessageBoxSeam(nullptr);
    qApp->installEventFilter(this);
}
AnsweredRealBoxes::~AnsweredRealBoxes()
{
    qApp->removeEventFilter(this);
}

bool AnsweredRealBoxes::eventFilter(QObject* watched, QEvent* event)
{
    // Only top-level message boxes and input dialogs are handled; every event is passed on by
    // returning false.
    auto* box = qobject_cast<QDialog*>(watched);
    if (event->type() != QEvent::Show || !box || !box->isWindow()) return false;
    auto* message = qobject_cast<QMessageBox*>(box);
    auto* input = qobject_cast<QInputDialog*>(box);
    if (!message && !input) return false;
    prompts << (message ? message->text() : input->labelText());
    over << box->parentWidget();
    // From the box's own wait, once it is up.
    QMetaObject::invokeMethod(
        this,
        [this, shown = QPointer<QDialog>(box)] {
            if (!shown) return;
            if (answer)
                answer(shown);
            else if (auto* m = qobject_cast<QMessageBox*>(shown.data()))
                m->defaultButton()->click();
            else
                shown->accept();
            // Hands the active window back to the given widget once the box is answered.
            if (keyboardAfterAnswer) keyboardAfterAnswer->activateWindow();
        },
        Qt::QueuedConnection);
    return false;
}

RecordingProcesses::RecordingProcesses()
{
    plat::setProcessSeam(this);
}
RecordingProcesses::~RecordingProcesses()
{
    plat::setProcessSeam(nullptr);
}
// Records the launch without starting anything and reports the configured success.
bool RecordingProcesses::start(const plat::ProcessLaunch& launch)
{
    launches.append(launch);
    return succeed;
}

RecordingSelection::RecordingSelection()
{
    // Installed as the selection seam until destroyed.
    plat::clipboard::setSelectionSeam(this);
}
RecordingSelection::~RecordingSelection()
{
    plat::clipboard::setSelectionSeam(nullptr);
}

RecordingShellOpen::RecordingShellOpen()
{
    plat::setShellOpenSeam(this);
}
RecordingShellOpen::~RecordingShellOpen()
{
    plat::setShellOpenSeam(nullptr);
}
// Records the call and reports success without opening anything.
bool RecordingShellOpen::open(const QString& verb, const QString& hostPath, int showCmd)
{
    calls.append({verb, hostPath, showCmd});
    return true;
}

ScriptedDialogs::ScriptedDialogs()
{
    plat::setDialogSeam(this);
}
ScriptedDialogs::~ScriptedDialogs()
{
    plat::setDialogSeam(nullptr);
}

// Records the kind and the dialog. With no scripted colour left, returns false as a cancel.
bool ScriptedDialogs::showColor(plat::CommonDialog& dlg)
{
    shown << "color";
    seen << dlg;
    if (colors.isEmpty()) return false;
    dlg.Color = colors.takeFirst();
    return true;
}

bool ScriptedDialogs::choose(plat::CommonDialog& dlg, const QString& script)
{
    // An empty script means cancel.
    if (script.isEmpty()) return false;
    dlg.FileName = script;
    return true;
}

bool ScriptedDialogs::showOpen(plat::CommonDialog& dlg)
{
    shown << "open";
    seen << dlg;
    if (openFiles.isEmpty()) return false;
    return choose(dlg, openFiles.takeFirst());
}

bool ScriptedDialogs::showSave(plat::CommonDialog& dlg)
{
    shown << "save";
    seen << dlg;
    if (saveFiles.isEmpty()) return false;
    return choose(dlg, saveFiles.takeFirst());
}

// Clears the dialog seam so the real file dialog is built. The hook records the dialog's state
// before running before(), then answers: no answer or an empty one rejects, and anything else is
// set as the file name and taken.
InspectedFileDialogs::InspectedFileDialogs()
{
    plat::setDialogSeam(nullptr);
    plat::setFileDialogHook([this](plat::FileDialog& fd) {
        Seen s;
        s.save = fd.isSave();
        s.title = fd.windowTitle();
        s.drives = fd.driveEntries();
        // The drive names are read through the accessibility interface of the view named "drives".
        if (auto* bar = fd.findChild<QAbstractItemView*>(QStringLiteral("drives"))) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(bar);
            for (int i = 0; a && i < a->childCount(); ++i)
                if (QAccessibleInterface* row = a->child(i))
                    s.drivesRead << row->text(QAccessible::Name);
        }
        s.folder = fd.folder();
        s.fileName = fd.fileName();
        s.names = fd.names();
        s.message = fd.message();
        seen << s;
        if (before) before(fd);
        const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
        if (answer.isEmpty()) {
            fd.reject();
            return;
        }
        fd.setFileName(answer);
        fd.take();
    });
}
InspectedFileDialogs::~InspectedFileDialogs()
{
    plat::setFileDialogHook({});
}

bool ScriptedDialogs::showPrinter(plat::CommonDialog& dlg)
{
    shown << "printer";
    seen << dlg;
    // Counts down the scripted printer answers; at zero, returns false as a cancel.
    if (printerAnswers <= 0) return false;
    --printerAnswers;
    return true;
}

// Runs a program and waits for it, at most a minute; the status it ended
// with, -1 where it did not end by itself. Without QProcess, which starts
// its child in this process's own memory (a vfork-like clone): that child
// leaves ThreadSanitizer blind to the main thread from then on, and the
// drive it starts is what the tests under ThreadSanitizer use.
static int runPlain(const QString& program, const QStringList& args)
{
    // argv points into the buffers held in bytes, and bytes is not changed afterwards, so the
    // pointers stay valid through execv.
    std::vector<QByteArray> bytes{QFile::encodeName(program)};
    for (const QString& arg : args)
        bytes.push_back(QFile::encodeName(arg));
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    // execv does no PATH search, so program must be a path. A failed exec ends with 127, which the
    // parent sees as a nonzero status.
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Checks without blocking every 10 ms; after 60 s the program is killed, reaped and
        // reported as -1.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0 && errno != EINTR) return -1;
        if (clock.elapsed() > 60000) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        QThread::msleep(10);
    }
}

// Arguments: an optional flag, then backing, limit, point and options. Root and /dev/fuse are
// checked before mounting. Without QUORBIX_LATEFS, only m_why is set.
LateDrive::LateDrive(const QString& backing, const QString& point, qint64 limit,
                     bool numbersFromNames, const QStringList& options)
    : m_point(point)
{
#ifdef QUORBIX_LATEFS
    QStringList args = QStringList{backing, QString::number(limit), point} + options;
    if (numbersFromNames) args.prepend("--numbers-from-names");
    // The program returns once the drive is mounted.
    const auto mount = [&args] { return runPlain(QStringLiteral(QUORBIX_LATEFS), args) == 0; };
    if (::geteuid() != 0) {
        m_why = "a drive is mounted only as the superuser";
    } else if (::access("/dev/fuse", R_OK | W_OK) != 0) {
        m_why = "no FUSE here";
    } else if (!mount()) {
        m_why = "the FUSE drive could not be mounted";
    } else {
        m_mounted = true;
    }
#else
    Q_UNUSED(backing);
    Q_UNUSED(limit);
    Q_UNUSED(numbersFromNames);
    Q_UNUSED(options);
    m_why = "built without fuse3";
#endif
}

LateDrive::~LateDrive()
{
    const QByteArray point = QFile::encodeName(m_point);
    // A plain unmount is tried first, then a lazy one.
    if (m_mounted && ::umount(point.constData()) != 0) ::umount2(point.constData(), MNT_DETACH);
}

int LateDrive::program() const
{
    // The pid of the matching process, or 0.
    return latefsProgram(m_point);
}

bool LateDrive::killProgram()
{
    const pid_t pid = program();
    if (pid <= 0 || ::kill(pid, SIGKILL) != 0) return false;
    // Not our child (it went to the background): gone once the drive says
    // so to every call. Calls it had taken when it died are answered
    // ECONNABORTED, and the drive may still be heard of in between.
    const QByteArray point = QFile::encodeName(m_point);
    struct stat st;
    // Checks every 10 ms, for up to 10 s, until stat on the point fails with ENOTCONN.
    for (int i = 0; i < 1000; ++i) {
        if (::stat(point.constData(), &st) != 0 && errno == ENOTCONN) return true;
        ::usleep(10000);
    }
    return false;
}

// Replaces the mount table and volume sources. The given root reports m_volume, and every other
// root reports "uuid:c".
StickInD::StickInD(const QString& hostRoot, const QByteArray& volume) : m_root(hostRoot)
{
    put(volume);
    plat::mounts::setTableSource([this] { return m_table; });
    plat::volumes::setSource(
        [this](const QString& root) { return root == m_root ? m_volume : QByteArray("uuid:c"); });
}

StickInD::~StickInD()
{
    plat::mounts::setTableSource({});
    plat::volumes::setSource({});
}

void StickInD::put(const QByteArray& volume)
{
    m_volume = volume;
    // Two mountinfo lines: the root on ext4 and the stick on vfat at m_root. Each put raises the
    // stick's mount id by one, so the table changes even when the volume stays the same.
    m_table = "21 1 0:20 / / rw,relatime - ext4 /dev/sda1 rw\n" + QByteArray::number(++m_id) +
              " 21 8:1 / " + QFile::encodeName(m_root) + " rw,relatime - vfat /dev/sdb1 rw\n";
}

} // namespace testsupport
