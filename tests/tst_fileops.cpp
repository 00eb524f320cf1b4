// File changes: copy, rename, folders, whole-file reads and writes, trash.
#include "testsupport.h"

#include "platform/app.h"
#include "platform/drives.h"
#include "platform/fileerror.h"
#include "platform/filesys.h"
#include "platform/folderobject.h"
#include "platform/mci.h"
#include "platform/media.h"
#include "platform/process.h"
#include "platform/stalls.h"
#include "platform/trash.h"
#include "platform/volumes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <grp.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <optional>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

using namespace plat;
using testsupport::LateDrive;

namespace {

int errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const FileError& e) {
        return e.number();
    }
    return 0;
}

void put(const QString& host, const QByteArray& data)
{
    QFile f(host);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(host));
    f.write(data);
}

QByteArray get(const QString& host)
{
    QFile f(host);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return f.readAll();
}

QStringList leftovers(const QString& hostFolder)
{
    return QDir(hostFolder).entryList({".quorbix-copy-*"}, QDir::Files | QDir::Hidden);
}

mode_t currentUmask()
{
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

using testsupport::SilentPlayer;

// The step of a copy at which the test's child process dies.
const char* g_killAt = "";

void killAtStep(const char* step)
{
    if (std::strcmp(step, g_killAt) == 0) ::raise(SIGKILL);
}

// A name that another program creates while a copy is being written.
QByteArray g_appearing;

void createAtComplete(const char* step)
{
    if (std::strcmp(step, "complete") != 0) return;
    QFile f(QString::fromUtf8(g_appearing));
    if (f.open(QIODevice::WriteOnly)) f.write("theirs");
}

// The step of a copy at which a name is swapped for a link to another file.
const char* g_swapAt = "";
QByteArray g_swapName, g_swapTo;

void swapAtStep(const char* step)
{
    if (std::strcmp(step, g_swapAt) != 0) return;
    ::unlink(g_swapName.constData());
    if (::symlink(g_swapTo.constData(), g_swapName.constData()) != 0) ::raise(SIGABRT);
}

// Users that exist only for these tests: a teammate who owns files, and a
// member of the teammate's group.
constexpr uid_t kTeammate = 4242;
constexpr gid_t kTeam = 4242;
constexpr uid_t kMember = 4343;

QByteArray enc(const QString& host)
{
    return QFile::encodeName(host);
}

bool chownTo(const QString& host, uid_t uid, gid_t gid)
{
    return ::lchown(enc(host).constData(), uid, gid) == 0;
}

// Runs body in a child process under another user id, as a second local
// user would run the program: with a home of that user's own.
testsupport::ChildResult asUser(uid_t uid, gid_t gid, const std::function<QByteArray()>& body)
{
    QTemporaryDir home;
    if (::chown(QFile::encodeName(home.path()).constData(), uid, gid) != 0) return {};
    return testsupport::inChild([&] {
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
        const gid_t groups[] = {gid};
        if (::setgroups(1, groups) != 0 || ::setresgid(gid, gid, gid) != 0 ||
            ::setresuid(uid, uid, uid) != 0)
            return QByteArray("could not become the other user");
        return body();
    });
}

// The number and the message of a failure, "0" for none.
QByteArray failureOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const FileError& e) {
        return QByteArray::number(e.number()) + '|' + e.message().toUtf8();
    }
    return "0";
}

// How a step on a drive that may stop answering ended: "answered", "71 not
// answering" where it was given up with the message naming the drive, or
// the number of another failure.
QString stallOutcome(const std::function<void()>& step)
{
    try {
        step();
    } catch (const FileError& e) {
        if (e.cause() != FileCause::NotAnswering) return "other " + QString::number(e.number());
        return QString::number(e.number()) +
               (e.message().contains("not answering") ? " not answering" : " unnamed");
    }
    return QStringLiteral("answered");
}

// One move of another program at one step of a copy or a save.
const char* g_atStepName = "";
std::function<void()> g_atStep;

void runAtStep(const char* step)
{
    if (!g_atStep || std::strcmp(step, g_atStepName) != 0) return;
    const std::function<void()> move = std::move(g_atStep);
    g_atStep = nullptr;
    move();
}

void atStep(const char* step, std::function<void()> move)
{
    g_atStepName = step;
    g_atStep = std::move(move);
    fs::setCopyStepHook(runAtStep);
}

// The drive's program that a copy on a worker stops once it has checked its
// target: what the worker does next waits on the drive. Taken once; the
// window thread's own copies pass by.
std::atomic<pid_t> g_stopAtChecked{0};

void stopProgramAtChecked(const char* step)
{
    if (std::strcmp(step, "checked") != 0 || !stalls::detail::onWorker()) return;
    const pid_t program = g_stopAtChecked.exchange(0);
    testsupport::stopProcess(program);
}

// What a writer in a child process left: its result and the notices the
// file layer gave it, a line each.
QByteArray withNotices(const std::function<QByteArray()>& write)
{
    static QStringList notices;
    notices.clear();
    fs::setNoticeSink([](const QString& text) { notices.append(text); });
    const QByteArray result = write();
    return notices.isEmpty() ? result : result + '\n' + notices.join('\n').toUtf8();
}

// Runs writer in a child process (as user `as`, with a home of its own,
// when given); when the child reaches `stepName` of its write it waits
// there while this process makes `move`, as another user or another copy
// of the program would between two steps. The child goes on once the move
// is made; one that never reaches the step simply ends.
testsupport::ChildResult writeWithMove(std::optional<std::pair<uid_t, gid_t>> as,
                                       const char* stepName,
                                       const std::function<QByteArray()>& writer,
                                       const std::function<void()>& move)
{
    QTemporaryDir home;
    if (as && ::chown(QFile::encodeName(home.path()).constData(), as->first, as->second) != 0)
        return {};
    int reached[2], go[2];
    if (::pipe(reached) != 0 || ::pipe(go) != 0) return {};
    const testsupport::Child child = testsupport::startChild([&] {
        ::close(reached[0]);
        ::close(go[1]);
        if (as) {
            qputenv("HOME", home.path().toUtf8());
            qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
            const gid_t groups[] = {as->second};
            if (::setgroups(1, groups) != 0 || ::setresgid(as->second, as->second, as->second) ||
                ::setresuid(as->first, as->first, as->first) != 0)
                return QByteArray("could not become the other user");
        }
        const int r = reached[1], g = go[0];
        atStep(stepName, [r, g] {
            char c = 'r';
            if (::write(r, &c, 1) == 1) (void)::read(g, &c, 1);
        });
        return writer();
    });
    ::close(reached[1]);
    ::close(go[0]);
    char c;
    if (::read(reached[0], &c, 1) == 1) {
        move();
        (void)!::write(go[1], "g", 1);
    }
    ::close(go[1]);
    ::close(reached[0]);
    // A writer that hangs (a pipe opened where a file was) is ended after
    // a minute rather than holding the suite for good.
    return testsupport::finishChild(child);
}

// An access control list as the system stores it in an extended attribute:
// entries of tag, permissions and id, in the order the system keeps them.
constexpr quint32 kAclUserObj = 0x01, kAclUser = 0x02, kAclGroupObj = 0x04, kAclMask = 0x10,
                  kAclOther = 0x20, kAclNoId = 0xffffffff;

QByteArray posixAcl(std::initializer_list<std::array<quint32, 3>> entries)
{
    QByteArray out;
    const auto put = [&out](quint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.append(char((v >> (8 * i)) & 0xff));
    };
    put(2, 4); // the format's version
    for (const auto& e : entries) {
        put(e[0], 2);
        put(e[1], 2);
        put(e[2], 4);
    }
    return out;
}

QByteArray attribute(const QString& host, const char* name)
{
    char buf[256];
    const ssize_t n = ::getxattr(QFile::encodeName(host).constData(), name, buf, sizeof buf);
    return n < 0 ? QByteArray("<none>") : QByteArray(buf, int(n));
}

// The blocks a file takes on its disk.
qint64 blocksOf(const QString& host)
{
    struct stat st;
    return ::stat(QFile::encodeName(host).constData(), &st) == 0 ? qint64(st.st_blocks) : -1;
}

// A volume that compares names without regard to case, over a real folder:
// a name finds the entry of any spelling of it. With perSpelling each
// spelling of a name is numbered anew, as FUSE drives number them;
// otherwise every spelling finds the one inode, and a rename from one to
// another is nothing, as it is to the system's own rename.
struct CaseBlindVolume : fs::RenameSeam {
    bool perSpelling = false;
    int lastMoveFails = 0; // errno of a move onto newName, made to free it
    QByteArray newName;

    static QByteArray folderOf(const QByteArray& path) { return path.left(path.lastIndexOf('/')); }

    // The path of the entry the name finds, or nothing.
    static QByteArray find(const QByteArray& path)
    {
        const QString name = QFile::decodeName(path.mid(path.lastIndexOf('/') + 1));
        const QStringList all =
            QDir(QFile::decodeName(folderOf(path)))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& e : all)
            if (e.compare(name, Qt::CaseInsensitive) == 0)
                return folderOf(path) + '/' + QFile::encodeName(e);
        return {};
    }

    int lookUp(const QByteArray& path, Entry* entry) override
    {
        const QByteArray real = find(path);
        if (real.isEmpty()) return ENOENT;
        const int e = RenameSeam::lookUp(real, entry);
        if (perSpelling && real != path) entry->inode += 1000000;
        return e;
    }

    int move(const QByteArray& from, const QByteArray& to, bool noReplace) override
    {
        const QByteArray real = find(from);
        if (real.isEmpty()) return ENOENT;
        if (lastMoveFails && noReplace && to == newName) {
            if (lastMoveFails == EEXIST) { // another program's file takes the name
                QFile theirs(QFile::decodeName(to));
                if (!theirs.open(QIODevice::WriteOnly)) return EIO;
                theirs.write("theirs");
            }
            return lastMoveFails;
        }
        const QByteArray there = find(to);
        if (!there.isEmpty()) {
            if (noReplace) return EEXIST;
            if (there == real && !perSpelling) return 0;
        }
        return RenameSeam::move(real, to, false);
    }
};

// Runs a program to its end; its exit code, -1 where it could not run.
int runTool(const QString& program, const QStringList& args, QByteArray* out = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) return -1;
    if (out) *out = p.readAllStandardOutput().trimmed();
    return p.exitCode();
}

// A small exFAT drive through FUSE, as a USB stick is mounted, on a loop
// device of an image under `folder`; unmounted and its loop device freed
// at the end, whatever the test did. Needs the superuser, FUSE and the
// exfat-fuse and exfatprogs programs; why() says what was missing.
class ExfatStick {
  public:
    explicit ExfatStick(const QString& folder) : m_path(folder + "/mnt")
    {
        const QStringList sbin{"/usr/sbin", "/sbin", "/usr/bin", "/bin"};
        const QString mkfs = QStandardPaths::findExecutable("mkfs.exfat", sbin);
        const QString fuse = QStandardPaths::findExecutable("mount.exfat-fuse", sbin);
        const QString losetup = QStandardPaths::findExecutable("losetup", sbin);
        if (::geteuid() != 0) {
            m_why = "a drive is mounted only as the superuser";
        } else if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            m_why = "no FUSE here";
        } else if (mkfs.isEmpty() || fuse.isEmpty() || losetup.isEmpty()) {
            m_why = "exfat-fuse, exfatprogs or losetup is not installed";
        } else {
            const QString image = folder + "/stick.img";
            QDir().mkpath(m_path);
            QFile img(image);
            if (!img.open(QIODevice::WriteOnly) || !img.resize(16 << 20) ||
                runTool(mkfs, {image}) != 0) {
                m_why = "no exFAT image could be made";
            } else if (runTool(losetup, {"-f", "--show", image}, &m_loop) != 0 ||
                       m_loop.isEmpty()) {
                m_why = "no free loop device";
            } else if (runTool(fuse, {QString::fromUtf8(m_loop), m_path}) != 0) {
                m_why = "the exFAT drive could not be mounted";
            } else {
                m_mounted = true;
            }
            // Freed once nothing uses it any more, the mount included.
            if (!m_loop.isEmpty()) runTool(losetup, {"-d", QString::fromUtf8(m_loop)});
        }
    }
    ~ExfatStick()
    {
        if (m_mounted && ::umount(enc(m_path).constData()) != 0)
            ::umount2(enc(m_path).constData(), MNT_DETACH);
    }
    ExfatStick(const ExfatStick&) = delete;
    ExfatStick& operator=(const ExfatStick&) = delete;
    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }
    QString path() const { return m_path; }

  private:
    QString m_path;
    QByteArray m_loop;
    QString m_why;
    bool m_mounted = false;
};

// Bytes that differ from one place of a file to the next, so that a byte
// read from the wrong place shows.
QByteArray noise(qsizetype size, quint32 seed = 11)
{
    QByteArray out(size, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    for (qsizetype i = 0; i < size; ++i)
        out[i] = char(gen.bounded(256));
    return out;
}

// The steps of a reader: (where, how many) pairs, where -1 reads on from
// where the last read ended.
using ReadSteps = QList<qint64>;

// The inode flags of a file or folder that its owner may set and that the
// tests look at; -1 where they cannot be read.
constexpr int kOwnersFlags =
    FS_NODUMP_FL | FS_NOATIME_FL | FS_SYNC_FL | FS_JOURNAL_DATA_FL | FS_NOCOW_FL;

int flagsOf(const QString& host)
{
    const int fd = ::open(enc(host).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int flags = 0;
    const bool ok = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (fd >= 0) ::close(fd);
    return ok ? flags & kOwnersFlags : -1;
}

// Adds flags to a file's or folder's own; errno tells why not.
bool setFlags(const QString& host, int flags)
{
    const int fd = ::open(enc(host).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int now = 0;
    bool ok = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &now) == 0;
    now |= flags;
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &now) == 0;
    const int e = errno;
    if (fd >= 0) ::close(fd);
    errno = e;
    const int got = ok ? flagsOf(host) : -1;
    return got >= 0 && (got & flags) == (flags & kOwnersFlags);
}

bool appendTo(const QString& host, const QByteArray& data)
{
    QFile f(host);
    return f.open(QIODevice::Append) && f.write(data) == data.size();
}

struct RecordingTrash : trash::TrashSeam {
    QStringList sent;
    QString failOn;
    bool moveToTrash(const QString& hostPath, QString* err) override
    {
        if (hostPath == failOn) {
            *err = QStringLiteral("refused");
            return false;
        }
        sent.append(hostPath);
        return true;
    }
};

} // namespace

class TstFileOps : public QObject {
    Q_OBJECT

    QTemporaryDir* m_c = nullptr;
    QTemporaryDir* m_d = nullptr;
    QTemporaryDir m_home;
    QString m_startFolder;

    QString c(const QString& rel) const { return m_c->path() + '/' + rel; }
    QString d(const QString& rel) const { return m_d->path() + '/' + rel; }

    // Links of C: that lead into a share at C:\share (its files kept in
    // C:\store) and some that do not: absolute, relative, a chain, ".."
    // after a link (taken above the link's target, as the kernel takes it,
    // not above the link), a loop, one to nothing, one to a file, and a
    // link on the share itself.
    // The links of makeLinks() beside the tests' FUSE share over `store`,
    // mounted at `point`, its requests logged in `log`.
    std::unique_ptr<LateDrive> linkedShare(const QString& store, const QString& point,
                                           const QString& log)
    {
        makeLinks(store, point);
        qputenv("QUORBIX_LATEFS_LOG", QFile::encodeName(log));
        auto share = std::make_unique<LateDrive>(store, point, 1 << 20);
        qunsetenv("QUORBIX_LATEFS_LOG");
        return share;
    }

    void makeLinks(const QString& store, const QString& point)
    {
        for (const QString& folder : {store + "/sub", point, c("from"), c("elsewhere/inner")})
            QDir().mkpath(folder);
        put(store + "/a.txt", "on the share\n");
        put(store + "/sub/b.txt", "b");
        put(store + "/a.avi", "RIFF");
        put(store + "/tool", "#!/bin/sh\n");
        QVERIFY(QFile::setPermissions(store + "/tool",
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        put(c("from/x.txt"), "local\n");
        const QList<std::pair<QString, QString>> links = {
            {"link", point},
            {"chain", "link"},
            {"rel", "share/sub"},
            {"elsewhere/nas", point},
            {"hop", c("elsewhere/inner")},
            {"up", "hop/../nas"},
            {"afile", point + "/a.txt"},
            {"local", "from"},
            {"loop1", "loop2"},
            {"loop2", "loop1"},
            {"dangling", "nothing here"},
        };
        for (const auto& [name, target] : links)
            QVERIFY2(::symlink(enc(target).constData(), enc(c(name)).constData()) == 0,
                     qPrintable(name));
        QVERIFY(::symlink(enc(c("from")).constData(), enc(store + "/back").constData()) == 0);
    }

  private slots:
    void initTestCase()
    {
        // The trash tests move files; keep them away from the user's home.
        // The desktop's trash reads these once per process.
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_DATA_HOME", (m_home.path() + "/.local/share").toUtf8());
        m_startFolder = QDir::currentPath();
    }

    void init()
    {
        m_c = new QTemporaryDir;
        m_d = new QTemporaryDir;
        drives::setTable({{'C', m_c->path(), {}}, {'D', m_d->path(), {}}});
        put(c("src.txt"), "source bytes\n");
        QDir().mkpath(d("sub"));
    }

    void cleanup()
    {
        trash::setTrashSeam(nullptr);
        fs::failNextCopyWith(0);
        fs::failNextFileEnd("", 0);
        fs::judgeDrivesAs(fs::DriveKinds::AsTheyAre);
        fs::setCopyStepHook(nullptr);
        g_atStep = nullptr;
        g_stopAtChecked = 0;
        fs::setNoticeSink({});
        fs::setUnnamedTemporaries(true);
        QDir::setCurrent(m_startFolder);
        // Read-only leftovers must not stop the temporary folders' removal.
        for (QTemporaryDir* t : {m_c, m_d}) {
            QDirIterator it(t->path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                ::chmod(QFile::encodeName(it.next()).constData(), 0700);
            ::chmod(QFile::encodeName(t->path()).constData(), 0700);
        }
        delete m_c;
        delete m_d;
        m_c = m_d = nullptr;
    }

    void copyErrors_data()
    {
        QTest::addColumn<QString>("prep");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("number");

        QTest::newRow("source missing") << ""
                                        << "C:\\nope.txt"
                                        << "D:\\x.txt" << 53;
        QTest::newRow("source's folder missing") << ""
                                                 << "C:\\gone\\a.txt"
                                                 << "D:\\x.txt" << 76;
        QTest::newRow("source is a folder") << ""
                                            << "D:\\sub"
                                            << "C:\\x" << 75;
        QTest::newRow("target's folder missing") << ""
                                                 << "C:\\src.txt"
                                                 << "D:\\gone\\x.txt" << 76;
        QTest::newRow("same file, same name") << ""
                                              << "C:\\src.txt"
                                              << "C:\\src.txt" << 70;
        QTest::newRow("same file, other spelling") << ""
                                                   << "C:\\src.txt"
                                                   << "c:/sub/../src.txt" << 70;
        QTest::newRow("same file through a hard link") << "hardlink"
                                                       << "C:\\src.txt"
                                                       << "D:\\hard.txt" << 70;
        QTest::newRow("same file through a symbolic link") << "symlink"
                                                           << "C:\\src.txt"
                                                           << "D:\\link.txt" << 70;
        QTest::newRow("read-only target") << "readonly"
                                          << "C:\\src.txt"
                                          << "D:\\ro.txt" << 75;
        QTest::newRow("target is a folder") << ""
                                            << "C:\\src.txt"
                                            << "D:\\sub" << 75;
        QTest::newRow("target is a link to nothing") << "dangling"
                                                     << "C:\\src.txt"
                                                     << "D:\\dangling.txt" << 75;
        QTest::newRow("target folder not writable") << "rofolder"
                                                    << "C:\\src.txt"
                                                    << "D:\\sub\\x.txt" << 70;
        QTest::newRow("letter with no drive") << ""
                                              << "C:\\src.txt"
                                              << "Q:\\x.txt" << 68;
    }

    void copyErrors()
    {
        QFETCH(QString, prep);
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(int, number);

        if (prep == "hardlink")
            QCOMPARE(::link(QFile::encodeName(c("src.txt")), QFile::encodeName(d("hard.txt"))), 0);
        if (prep == "symlink") QVERIFY(QFile::link(c("src.txt"), d("link.txt")));
        if (prep == "readonly") {
            put(d("ro.txt"), "old content");
            QVERIFY(QFile::setPermissions(d("ro.txt"), QFile::ReadOwner | QFile::ReadGroup));
        }
        std::optional<testsupport::PermissionsBind> bind;
        if (prep == "rofolder") {
            bind.emplace();
            if (!bind->active()) QSKIP(qPrintable(bind->why()));
            QVERIFY(QFile::setPermissions(d("sub"), QFile::ReadOwner | QFile::ExeOwner));
        }
        if (prep == "dangling") QVERIFY(QFile::link(d("nowhere.txt"), d("dangling.txt")));

        QString targetHost;
        try {
            targetHost = drives::toHost(target);
        } catch (const FileError&) {
        }
        const QByteArray sourceBefore = get(c("src.txt"));
        const QByteArray targetBefore = targetHost.isEmpty() ? QByteArray() : get(targetHost);

        QCOMPARE(errorOf([&] { fs::copyFile(plat::unheld(source), target); }), number);

        QCOMPARE(get(c("src.txt")), sourceBefore);
        if (prep == "dangling") {
            QCOMPARE(QFileInfo(d("dangling.txt")).symLinkTarget(), d("nowhere.txt"));
            QVERIFY(!QFileInfo::exists(d("nowhere.txt")));
        }
        if (!targetHost.isEmpty()) QCOMPARE(get(targetHost), targetBefore);
        QVERIFY(QFileInfo(d("hard.txt")).exists() == (prep == "hardlink"));
        QCOMPARE(leftovers(m_c->path()), QStringList());
        QCOMPARE(leftovers(m_d->path()), QStringList());
        QCOMPARE(leftovers(d("sub")), QStringList());
    }

    void copyWritesExactBytes_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("targetMode"); // of an old target

        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        QByteArray big(300000, Qt::Uninitialized);
        QRandomGenerator gen(7);
        for (char& ch : big)
            ch = char(gen.bounded(256));

        QTest::newRow("empty file") << QByteArray() << false << 0644 << "D:\\out.bin" << 0;
        QTest::newRow("every byte value") << all << false << 0644 << "D:\\out.bin" << 0;
        QTest::newRow("larger than one buffer") << big << false << 0600 << "D:\\out.bin" << 0;
        QTest::newRow("replaces a longer target")
            << QByteArray("short") << true << 0644 << "D:\\out.bin" << 0644;
        QTest::newRow("a new copy has the source's permissions")
            << QByteArray("#!/bin/sh\n") << false << 0750 << "D:\\out.bin" << 0;
        QTest::newRow("a replaced file keeps its own permissions")
            << QByteArray("#!/bin/sh\n") << true << 0750 << "D:\\out.bin" << 0660;
        QTest::newRow("into a folder") << all << false << 0644 << "D:\\sub\\out.bin" << 0;
        QTest::newRow("the umask applies, as for cp")
            << QByteArray("shared") << false << 0666 << "D:\\out.bin" << 0;
    }

    void copyWritesExactBytes()
    {
        QFETCH(QByteArray, data);
        QFETCH(bool, targetExists);
        QFETCH(int, mode);
        QFETCH(QString, target);
        QFETCH(int, targetMode);

        put(c("in.bin"), data);
        QCOMPARE(::chmod(QFile::encodeName(c("in.bin")), mode), 0);
        const QString targetHost = drives::toHost(target);
        if (targetExists) {
            put(targetHost, QByteArray(100000, 'o'));
            QCOMPARE(::chmod(QFile::encodeName(targetHost), targetMode), 0);
        }

        fs::copyFile(plat::unheld("C:\\in.bin"), target);

        QCOMPARE(get(targetHost), data);
        QCOMPARE(get(c("in.bin")), data);
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(targetHost), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), targetExists ? targetMode : int(mode & ~currentUmask()));
        QCOMPARE(leftovers(QFileInfo(targetHost).absolutePath()), QStringList());
    }

    void copyFailureKeepsOldTarget_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("twoNames"); // the old target: written in place

        QTest::newRow("disk full over an old target")
            << 61 << true << QByteArray(200000, 's') << false;
        QTest::newRow("disk full, no old target")
            << 61 << false << QByteArray(200000, 's') << false;
        QTest::newRow("device error over an old target") << 57 << true << QByteArray("s") << false;
        QTest::newRow("disk full, empty source") << 61 << true << QByteArray() << false;
        QTest::newRow("disk full over a file with two names")
            << 61 << true << QByteArray(200000, 's') << true;
        QTest::newRow("device error over a file with two names, empty source")
            << 57 << true << QByteArray() << true;
    }

    void copyFailureKeepsOldTarget()
    {
        QFETCH(int, number);
        QFETCH(bool, targetExists);
        QFETCH(QByteArray, data);
        QFETCH(bool, twoNames);

        put(c("in.bin"), data);
        if (targetExists) put(d("out.bin"), "old target");
        if (twoNames) QCOMPARE(::link(enc(d("out.bin")), enc(c("other name.bin"))), 0);

        const qint64 blocks = blocksOf(d("out.bin"));
        fs::failNextCopyWith(number);
        QCOMPARE(errorOf([] { fs::copyFile(plat::unheld("C:\\in.bin"), "D:\\out.bin"); }), number);

        QCOMPARE(get(d("out.bin")), targetExists ? QByteArray("old target") : "<missing>");
        // The room reserved for the new content is given back.
        QCOMPARE(blocksOf(d("out.bin")), blocks);
        QCOMPARE(leftovers(m_d->path()), QStringList());
        QCOMPARE(get(c("in.bin")), data);
        // Put back, and the kept copy gone with it.
        if (twoNames) QCOMPARE(get(c("other name.bin")), QByteArray("old target"));
        QVERIFY(!QFileInfo::exists(d(".out.bin.quorbix-keep")));

        // The failure was for one copy only.
        fs::copyFile(plat::unheld("C:\\in.bin"), "D:\\out.bin");
        QCOMPARE(get(d("out.bin")), data);
        if (twoNames) QCOMPARE(get(c("other name.bin")), data);
    }

    // A copy killed at any step leaves the old target or none, never part
    // of one; what a named temporary file leaves goes at the next copy.
    void copyKilledMidway_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<QString>("step");

        for (bool exists : {false, true})
            for (bool unnamed : {true, false})
                for (const char* step : {"partial", "complete", "named"}) {
                    if (QByteArray(step) == "named" && !(exists && unnamed)) continue;
                    QTest::addRow("%s, %s temporary, killed at %s", exists ? "replace" : "new",
                                  unnamed ? "unnamed" : "named", step)
                        << exists << unnamed << QString(step);
                }
    }

    void copyKilledMidway()
    {
        QFETCH(bool, targetExists);
        QFETCH(bool, unnamed);
        QFETCH(QString, step);

        put(c("big.bin"), QByteArray(20 << 20, 'b')); // more than one chunk
        if (targetExists) put(d("big.bin"), "old target");
        const QByteArray killAt = step.toLatin1();
        const testsupport::ChildResult child = testsupport::inChild([&] {
            g_killAt = killAt.constData();
            fs::setCopyStepHook(killAtStep);
            fs::setUnnamedTemporaries(unnamed);
            fs::copyFile(plat::unheld("C:\\big.bin"), "D:\\big.bin");
            return QByteArray("not killed");
        });
        QCOMPARE(child.signal, SIGKILL);

        QCOMPARE(get(d("big.bin")), targetExists ? QByteArray("old target") : "<missing>");
        if (unnamed && step != "named") QCOMPARE(leftovers(m_d->path()), QStringList());
        fs::copyFile(plat::unheld("C:\\src.txt"), "D:\\next.txt");
        QCOMPARE(leftovers(m_d->path()), QStringList());
        QCOMPARE(get(d("big.bin")), targetExists ? QByteArray("old target") : "<missing>");
    }

    // A new target takes its name only while it is free: a file that
    // appeared there during the copy is kept.
    void copyLeavesANameThatAppeared_data()
    {
        QTest::addColumn<bool>("unnamed");
        QTest::newRow("unnamed temporary") << true;
        QTest::newRow("named temporary") << false;
    }

    void copyLeavesANameThatAppeared()
    {
        QFETCH(bool, unnamed);
        g_appearing = QFile::encodeName(d("x.txt"));
        fs::setUnnamedTemporaries(unnamed);
        fs::setCopyStepHook(createAtComplete);
        QCOMPARE(errorOf([] { fs::copyFile(plat::unheld("C:\\src.txt"), "D:\\x.txt"); }),
                 int(ErrFileExists));
        QCOMPARE(get(d("x.txt")), QByteArray("theirs"));
        QCOMPARE(leftovers(m_d->path()), QStringList());
    }

    // A save writes the file where it is when its other names must see the
    // new text, or when its folder takes no temporary file although the
    // file may be written.
    void saveInPlace_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("text");

        QTest::newRow("hard links, longer text") << "links" << QByteArray(5000, 'L');
        QTest::newRow("hard links, shorter text") << "links" << QByteArray("short");
        QTest::newRow("folder takes no temporary file") << "folder" << QByteArray(5000, 'F');
        QTest::newRow("folder takes no temporary file, shorter") << "folder" << QByteArray("s");
        // FUSE drives without numbers of their own: a link's new name (the
        // kept copy's) has another number than the file it was made from,
        // or a name has its own number whatever file holds it.
        QTest::newRow("hard links on a drive that numbers each name anew, three saves")
            << "drive" << QByteArray(5000, 'L');
        QTest::newRow("hard links on a drive whose numbers come from the names, three saves")
            << "drive, numbers from names" << QByteArray("short");
        QTest::newRow("hard links on a drive whose numbers come from the names, full at close")
            << "drive, numbers from names, full" << QByteArray(9000, 'F');
    }

    void saveInPlace()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, text);
        if (kind.startsWith("drive")) {
            // The kept copy goes once each save is done, and so does the
            // one a failed save put the old content back from: no copy of
            // the old content and no record are left.
            if (::geteuid() != 0) QSKIP("a drive is mounted only as the superuser");
            const QString store = d("store"), point = d("drive");
            QVERIFY(QDir().mkpath(store) && QDir().mkpath(point));
            const QByteArray old(300, 'o');
            put(store + "/note.txt", old);
            QCOMPARE(::link(enc(store + "/note.txt"), enc(store + "/other name.txt")), 0);
            LateDrive late(store, point, 8192, kind.contains("from names"));
            if (!late.mounted()) QSKIP(qPrintable(late.why()));
            const QString records =
                QString::fromUtf8(qgetenv("XDG_DATA_HOME")) + "/Quorbix/unfinished";
            const bool full = kind.endsWith("full");
            for (int round = 1; round <= 3; ++round) {
                const QByteArray now = text + QByteArray::number(round);
                const QByteArray got = withNotices([&] {
                    return failureOf(
                        [&] { fs::writeFileAtomic(plat::unheld("D:\\drive\\note.txt"), now); });
                });
                QCOMPARE(got, full ? QByteArray("61|") : QByteArray("0"));
                const QByteArray expected = full ? old : now;
                QCOMPARE(get(point + "/note.txt"), expected);
                QCOMPARE(get(point + "/other name.txt"), expected);
                QCOMPARE(get(store + "/other name.txt"), expected);
                // A name taken away from a file still open is the drive's
                // own hidden name until the file is closed.
                QStringList there = QDir(store).entryList(QDir::AllEntries | QDir::Hidden |
                                                          QDir::System | QDir::NoDotAndDotDot);
                there.removeIf([](const QString& n) { return n.startsWith(".fuse_hidden"); });
                QCOMPARE(there, (QStringList{"note.txt", "other name.txt"}));
                QCOMPARE(QDir(records).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                 QDir::NoDotAndDotDot),
                         QStringList());
            }
            return;
        }

        QDir().mkpath(d("locked"));
        put(d("locked/note.txt"), QByteArray(300, 'o'));
        QVERIFY(QFile::setPermissions(
            d("locked/note.txt"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                      QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
        struct stat before;
        QCOMPARE(::stat(QFile::encodeName(d("locked/note.txt")), &before), 0);
        if (kind == "links") {
            QCOMPARE(::link(QFile::encodeName(d("locked/note.txt")),
                            QFile::encodeName(c("other name.txt"))),
                     0);
            fs::writeFileAtomic(plat::unheld("D:\\locked\\note.txt"), text);
            QCOMPARE(get(c("other name.txt")), text);
        } else {
            QVERIFY(QFile::setPermissions(d("locked"), QFile::ReadOwner | QFile::ExeOwner));
            testsupport::PermissionsBind bind;
            if (!bind.active()) QSKIP(qPrintable(bind.why()));
            QCOMPARE(
                errorOf([&] { fs::writeFileAtomic(plat::unheld("D:\\locked\\new.txt"), "x"); }),
                int(ErrPermissionDenied)); // the folder takes no new file
            QCOMPARE(
                errorOf([&] { fs::writeFileAtomic(plat::unheld("D:\\locked\\note.txt"), text); }),
                0);
        }
        QCOMPARE(get(d("locked/note.txt")), text);
        struct stat after;
        QCOMPARE(::stat(QFile::encodeName(d("locked/note.txt")), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(
            QDir(d("locked")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"note.txt"});
    }

    // Anything but a plain file is refused at once, however it is reached:
    // a pipe with no writer would hold the copy for good, a device would
    // fill the disk.
    void copyRefusesSpecialFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("named pipe") << "fifo" << false;
        QTest::newRow("named pipe over an old target") << "fifo" << true;
        QTest::newRow("socket") << "socket" << false;
        QTest::newRow("endless device") << "zero" << false;
        QTest::newRow("empty device") << "null" << true;
        QTest::newRow("link to a named pipe") << "fifo link" << false;
    }

    void copyRefusesSpecialFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, targetExists);

        const QByteArray special = enc(c("special"));
        int sock = -1;
        if (kind == "fifo") QCOMPARE(::mkfifo(special.constData(), 0644), 0);
        if (kind == "fifo link") {
            QCOMPARE(::mkfifo(enc(c("pipe")).constData(), 0644), 0);
            QCOMPARE(::symlink(enc(c("pipe")).constData(), special.constData()), 0);
        }
        if (kind == "socket") {
            sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            QVERIFY(size_t(special.size()) < sizeof addr.sun_path);
            std::memcpy(addr.sun_path, special.constData(), size_t(special.size()));
            QCOMPARE(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        }
        if (kind == "zero" || kind == "null") {
            // A device node of our own where we may make one, else a link to
            // the system's.
            const dev_t dev = kind == "zero" ? makedev(1, 5) : makedev(1, 3);
            if (::mknod(special.constData(), S_IFCHR | 0666, dev) != 0)
                QCOMPARE(::symlink(kind == "zero" ? "/dev/zero" : "/dev/null", special.constData()),
                         0);
        }
        if (targetExists) put(d("out.bin"), "old target");

        // In a child, so that a copy that blocks fails the test instead of
        // holding it.
        const testsupport::ChildResult child = testsupport::inChild(
            [] {
                return failureOf([] { fs::copyFile(plat::unheld("C:\\special"), "D:\\out.bin"); });
            },
            20);
        if (sock >= 0) ::close(sock);
        QVERIFY(child.exited);
        QCOMPARE(QString::fromUtf8(child.output),
                 QStringLiteral("75|C:\\special is not a file that can be copied"));
        QCOMPARE(get(d("out.bin")), targetExists ? QByteArray("old target") : "<missing>");
        QCOMPARE(leftovers(m_d->path()), QStringList());
    }

    // The source is checked on what was opened: a name swapped for a link
    // to another file after the checks cannot bring that file in.
    void copyReadsTheFileItChecked()
    {
        put(c("mine.txt"), "what the user copied");
        QCOMPARE(::chmod(enc(c("mine.txt")).constData(), 0644), 0);
        put(c("secret"), "private key");
        QCOMPARE(::chmod(enc(c("secret")).constData(), 0600), 0);
        g_swapAt = "checked";
        g_swapName = enc(c("mine.txt"));
        g_swapTo = enc(c("secret"));
        fs::setCopyStepHook(swapAtStep);

        fs::copyFile(plat::unheld("C:\\mine.txt"), "D:\\out.txt");

        QVERIFY(QFileInfo(c("mine.txt")).isSymLink()); // the swap did happen
        QCOMPARE(get(d("out.txt")), QByteArray("what the user copied"));
        struct stat st;
        QCOMPARE(::stat(enc(d("out.txt")).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), int(0644 & ~currentUmask()));
    }

    void copyKeepsHoles_data()
    {
        QTest::addColumn<QList<qint64>>("dataAt"); // 64 KiB of data at each offset
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("targetExists");
        const qint64 mb = 1 << 20;
        QTest::newRow("hole in the middle")
            << QList<qint64>{0, 40 * mb} << 40 * mb + 65536 << false;
        QTest::newRow("hole at the end") << QList<qint64>{0} << 48 * mb << false;
        QTest::newRow("hole at the start") << QList<qint64>{47 * mb} << 48 * mb << false;
        QTest::newRow("nothing but a hole") << QList<qint64>{} << 48 * mb << false;
        QTest::newRow("over an old target") << QList<qint64>{8 * mb, 30 * mb} << 48 * mb << true;
    }

    void copyKeepsHoles()
    {
        QFETCH(QList<qint64>, dataAt);
        QFETCH(qint64, size);
        QFETCH(bool, targetExists);

        {
            QFile f(c("disk.img"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray block(65536, Qt::Uninitialized);
            for (qsizetype i = 0; i < block.size(); ++i)
                block[i] = char('a' + i % 23);
            for (qint64 at : dataAt) {
                QVERIFY(f.seek(at));
                f.write(block);
            }
            QVERIFY(f.resize(size));
        }
        struct stat sst;
        QCOMPARE(::stat(enc(c("disk.img")).constData(), &sst), 0);
        if (sst.st_blocks * 512 >= size) QSKIP("this file system keeps no holes");
        if (targetExists) put(d("disk.img"), QByteArray(1 << 20, 'o'));

        fs::copyFile(plat::unheld("C:\\disk.img"), "D:\\disk.img");

        QCOMPARE(get(d("disk.img")), get(c("disk.img")));
        struct stat tst;
        QCOMPARE(::stat(enc(d("disk.img")).constData(), &tst), 0);
        QCOMPARE(tst.st_size, sst.st_size);
        QVERIFY2(tst.st_blocks <= sst.st_blocks + 64,
                 qPrintable(QStringLiteral("%1 blocks for a source of %2")
                                .arg(tst.st_blocks)
                                .arg(sst.st_blocks)));
    }

    // A file that is replaced stays its owner's, with its group, bits and
    // attributes, whoever replaces it; where the temporary cannot be given
    // its owner, the file is written where it is.
    void replaceKeepsIdentity_data()
    {
        QTest::addColumn<QString>("road");   // "copy" or "save"
        QTest::addColumn<QString>("writer"); // "owner", "root", "member"
        QTest::addColumn<bool>("twoNames");
        for (const char* road : {"copy", "save"}) {
            QTest::addRow("%s by the owner", road) << road << "owner" << false;
            QTest::addRow("%s by the owner, file with two names", road) << road << "owner" << true;
            QTest::addRow("%s by the superuser over a teammate's file", road)
                << road << "root" << false;
            QTest::addRow("%s by a member of the teammate's group", road)
                << road << "member" << false;
        }
    }

    void replaceKeepsIdentity()
    {
        QFETCH(QString, road);
        QFETCH(QString, writer);
        QFETCH(bool, twoNames);

        const bool teammate = writer != "owner";
        if (teammate && ::geteuid() != 0) QSKIP("a second user is made only as the superuser");
        // A team folder: everybody may make files in it.
        for (const QString& folder : {m_c->path(), m_d->path()})
            QCOMPARE(::chmod(enc(folder).constData(), 0777), 0);
        put(c("new.txt"), "new content");
        QCOMPARE(::chmod(enc(c("new.txt")).constData(), 0644), 0);
        put(d("team.txt"), "old content, longer than the new one");
        QCOMPARE(::chmod(enc(d("team.txt")).constData(), 0660), 0);
        if (teammate) QVERIFY(chownTo(d("team.txt"), kTeammate, kTeam));
        if (twoNames) QCOMPARE(::link(enc(d("team.txt")), enc(d("other name.txt"))), 0);
        const bool tagged =
            ::setxattr(enc(d("team.txt")).constData(), "user.project", "atlas", 5, 0) == 0;
        struct stat before;
        QCOMPARE(::stat(enc(d("team.txt")).constData(), &before), 0);

        const auto write = [&road] {
            return failureOf([&road] {
                if (road == "copy")
                    fs::copyFile(plat::unheld("C:\\new.txt"), "D:\\team.txt");
                else
                    fs::writeFileAtomic(plat::unheld("D:\\team.txt"), "new content");
            });
        };
        if (writer == "member") {
            const testsupport::ChildResult child = asUser(kMember, kTeam, write);
            QVERIFY(child.exited);
            QCOMPARE(child.output, QByteArray("0"));
        } else {
            QCOMPARE(write(), QByteArray("0"));
        }

        QCOMPARE(get(d("team.txt")), QByteArray("new content"));
        if (twoNames) QCOMPARE(get(d("other name.txt")), QByteArray("new content"));
        struct stat after;
        QCOMPARE(::stat(enc(d("team.txt")).constData(), &after), 0);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QCOMPARE(int(after.st_mode & 07777), 0660);
        // Written where it is exactly where a rename could not keep it.
        QCOMPARE(after.st_ino == before.st_ino, twoNames || writer == "member");
        if (tagged) {
            char value[16] = {};
            QCOMPARE(
                ::getxattr(enc(d("team.txt")).constData(), "user.project", value, sizeof value),
                ssize_t(5));
            QCOMPARE(QByteArray(value), QByteArray("atlas"));
        }
        const QStringList left =
            QDir(m_d->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        QCOMPARE(left, twoNames ? QStringList({"other name.txt", "team.txt"})
                                : QStringList({"team.txt"}));
    }

    // A save in place killed at any step leaves the old or the new content
    // whole under the name, or the old one whole in the kept copy; the
    // next start and the next save say where that copy is.
    void saveInPlaceKilled_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("name"); // what the name holds: "old", "new", "either"
        for (const char* road : {"save", "copy"}) {
            QTest::addRow("%s killed once the old content is kept", road) << road << "kept"
                                                                          << "old";
            QTest::addRow("%s killed half-way", road) << road << "partial"
                                                      << "either";
            QTest::addRow("%s killed once the new content is synced", road) << road << "complete"
                                                                            << "new";
        }
    }

    void saveInPlaceKilled()
    {
        QFETCH(QString, road);
        QFETCH(QString, step);
        QFETCH(QString, name);

        const QByteArray oldText(20 << 20, 'o'), newText((20 << 20) + 5, 'n'); // several chunks
        put(d("note.txt"), oldText);
        put(c("new.txt"), newText);
        QCOMPARE(::link(enc(d("note.txt")), enc(c("second name.txt"))), 0);
        const QByteArray killAt = step.toLatin1();
        const testsupport::ChildResult child = testsupport::inChild([&] {
            g_killAt = killAt.constData();
            fs::setCopyStepHook(killAtStep);
            if (road == "copy")
                fs::copyFile(plat::unheld("C:\\new.txt"), "D:\\note.txt");
            else
                fs::writeFileAtomic(plat::unheld("D:\\note.txt"), newText);
            return QByteArray("not killed");
        });
        QCOMPARE(child.signal, SIGKILL);

        const QByteArray now = get(d("note.txt"));
        if (name == "old") QCOMPARE(now, oldText);
        if (name == "new") QCOMPARE(now, newText);
        QCOMPARE(get(d(".note.txt.quorbix-keep")), oldText);
        QCOMPARE(get(c("second name.txt")), now); // still one file

        testsupport::RecordingMessageBoxes boxes;
        fs::reportUnfinishedSaves();
        const QString told = "A save of D:\\note.txt did not finish. The file's content from "
                             "before that save is kept in D:\\.note.txt.quorbix-keep.";
        QCOMPARE(boxes.prompts(), QStringList({told}));

        // The next save says so too, and leaves that copy to the user.
        boxes.clear();
        fs::writeFileAtomic(plat::unheld("D:\\note.txt"), "saved again");
        QCOMPARE(boxes.prompts(), QStringList({told}));
        QCOMPARE(get(c("second name.txt")), QByteArray("saved again"));
        QCOMPARE(get(d(".note.txt.quorbix-keep")), oldText);
        QCOMPARE(QDir(m_d->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({".note.txt.quorbix-keep", "note.txt"}));
    }

    // A program that ends at once, or is killed, right after a large save
    // in place said it was done (its kept copy's blocks are freed off the
    // caller's thread) leaves no kept copy to be told as a save that never
    // finished.
    void endAfterALargeSaveInPlace_data()
    {
        QTest::addColumn<bool>("killed");
        QTest::newRow("the program ends at once") << false;
        QTest::newRow("the program is killed once the save is done") << true;
    }

    void endAfterALargeSaveInPlace()
    {
        QFETCH(bool, killed);
        const qsizetype big = qsizetype(70) << 20; // past the size freed off the thread
        put(d("big.txt"), QByteArray(big, 'o'));
        QCOMPARE(::link(enc(d("big.txt")), enc(c("second name.txt"))), 0);
        const QByteArray newText(big + 1, 'n');
        const testsupport::ChildResult child = testsupport::inChild([&] {
            plat::setEndHandler({}); // the real end: the process exits at once
            g_killAt = "done";
            if (killed) fs::setCopyStepHook(killAtStep);
            fs::writeFileAtomic(plat::unheld("D:\\big.txt"), newText);
            plat::End();
            return QByteArray("not ended");
        });
        if (killed) {
            QCOMPARE(child.signal, SIGKILL);
        } else {
            QVERIFY(child.exited);
            QVERIFY(child.output.isEmpty());
        }
        QCOMPARE(get(c("second name.txt")).size(), newText.size());
        QVERIFY(!QFileInfo::exists(d(".big.txt.quorbix-keep")));
        testsupport::RecordingMessageBoxes boxes;
        fs::reportUnfinishedSaves();
        QVERIFY(boxes.boxes.isEmpty());
    }

    // Nothing the program writes follows a link planted after its checks;
    // the preview never follows one at all.
    void plantedLinkNeverFollowed_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("number");
        QTest::newRow("preview") << "preview" << 75;
        QTest::newRow("save in place, link planted after the check") << "in place" << 75;
        QTest::newRow("save through a temporary, link planted after the check") << "temporary" << 0;
    }

    void plantedLinkNeverFollowed()
    {
        QFETCH(QString, road);
        QFETCH(int, number);

        put(c("victim.txt"), "the victim's own file");
        put(d("page.htm"), "<p>page</p>");
        put(d("note.txt"), "old");
        if (road == "preview") {
            QCOMPARE(::symlink(enc(c("victim.txt")).constData(), enc(d("temp.html")).constData()),
                     0);
        } else {
            if (road == "in place") QCOMPARE(::link(enc(d("note.txt")), enc(d("note 2.txt"))), 0);
            g_swapAt = "checked";
            g_swapName = enc(d("note.txt"));
            g_swapTo = enc(c("victim.txt"));
            fs::setCopyStepHook(swapAtStep);
        }

        const QByteArray got = failureOf([&] {
            if (road == "preview")
                fs::writeOwnFile(plat::unheld("D:\\temp.html"), "<p>edited</p>", "D:\\page.htm");
            else
                fs::writeFileAtomic(plat::unheld("D:\\note.txt"), "new");
        });

        QCOMPARE(got.split('|').first(), QByteArray::number(number));
        QCOMPARE(get(c("victim.txt")), QByteArray("the victim's own file"));
        if (road == "preview") {
            QCOMPARE(QString::fromUtf8(got.mid(3)),
                     QStringLiteral("D:\\temp.html is not a file of yours; it was left as it is "
                                    "and nothing was written."));
            QCOMPARE(QFileInfo(d("temp.html")).symLinkTarget(), c("victim.txt"));
        }
        if (road == "in place") QCOMPARE(get(d("note 2.txt")), QByteArray("old"));
        if (road == "temporary") {
            QVERIFY(!QFileInfo(d("note.txt")).isSymLink());
            QCOMPARE(get(d("note.txt")), QByteArray("new"));
        }
        QCOMPARE(leftovers(m_d->path()), QStringList());
    }

    // The preview is the user's own file with the document's bits: it
    // never takes over a file of somebody else's or reveals a private page.
    void previewIsOurs_data()
    {
        QTest::addColumn<QString>("planted"); // what temp.html is before
        QTest::addColumn<int>("documentMode");
        QTest::addColumn<bool>("written");
        QTest::newRow("no preview yet, private page") << "" << 0600 << true;
        QTest::newRow("no preview yet, group page") << "" << 0640 << true;
        QTest::newRow("our own preview, open to all") << "ours" << 0600 << true;
        QTest::newRow("another user's preview, open to all") << "theirs" << 0600 << false;
        QTest::newRow("a named pipe") << "fifo" << 0644 << false;
        QTest::newRow("a folder") << "folder" << 0644 << false;
    }

    void previewIsOurs()
    {
        QFETCH(QString, planted);
        QFETCH(int, documentMode);
        QFETCH(bool, written);

        if (planted == "theirs" && ::geteuid() != 0)
            QSKIP("a second user is made only as the superuser");
        put(d("page.htm"), "<p>page</p>");
        QCOMPARE(::chmod(enc(d("page.htm")).constData(), mode_t(documentMode)), 0);
        if (planted == "ours" || planted == "theirs") {
            put(d("temp.html"), "planted");
            QCOMPARE(::chmod(enc(d("temp.html")).constData(), 0666), 0);
        }
        if (planted == "theirs") QVERIFY(chownTo(d("temp.html"), kTeammate, kTeam));
        if (planted == "fifo") QCOMPARE(::mkfifo(enc(d("temp.html")).constData(), 0666), 0);
        if (planted == "folder") QVERIFY(QDir().mkpath(d("temp.html")));

        const QByteArray got = failureOf([] {
            fs::writeOwnFile(plat::unheld("D:\\temp.html"), "<p>edited</p>", "D:\\page.htm");
        });

        struct stat st;
        QCOMPARE(::lstat(enc(d("temp.html")).constData(), &st), 0);
        if (written) {
            QCOMPARE(got, QByteArray("0"));
            QCOMPARE(get(d("temp.html")), QByteArray("<p>edited</p>"));
            QCOMPARE(int(st.st_mode & 07777), documentMode);
            QCOMPARE(st.st_uid, ::geteuid());
        } else {
            QVERIFY2(got.startsWith("75|D:\\temp.html is not a file of yours"), got.constData());
            if (planted == "theirs") {
                QCOMPARE(get(d("temp.html")), QByteArray("planted"));
                QCOMPARE(st.st_uid, kTeammate);
                QCOMPARE(int(st.st_mode & 07777), 0666);
            }
        }
        QCOMPARE(leftovers(m_d->path()), QStringList());
    }

    // In a folder everyone may write to and only owners may clear (sticky,
    // as /tmp), a link is followed only as a stock kernel follows it: one
    // of the user's own or of the folder's owner. Another user's link there
    // could lead anywhere the user may write.
    void linkInASharedFolder_data()
    {
        QTest::addColumn<QString>("owner"); // of the link the user names
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("secondHop"); // the link leads to a third user's link
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("refusedLink"); // empty: followed
        const QString first = "D:\\shared\\note.txt", second = "D:\\drop\\next.txt";
        for (const char* road : {"save", "paste"}) {
            QTest::addRow("the user's own link, %s", road)
                << "user" << 01777 << false << road << "";
            QTest::addRow("the folder owner's link, %s", road)
                << "folder owner" << 01777 << false << road << "";
            QTest::addRow("a third user's link, %s", road)
                << "third user" << 01777 << false << road << first;
            QTest::addRow("the user's own link to a third user's link, %s", road)
                << "user" << 01777 << true << road << second;
        }
        QTest::newRow("a third user's link, folder without the sticky bit, save")
            << "third user" << 0777 << false << "save"
            << "";
    }

    void linkInASharedFolder()
    {
        QFETCH(QString, owner);
        QFETCH(int, folderMode);
        QFETCH(bool, secondHop);
        QFETCH(QString, road);
        QFETCH(QString, refusedLink);
        if (::geteuid() != 0) QSKIP("other users are made only as the superuser");
        // The others may reach the shared folders, not the user's own file.
        QCOMPARE(::chmod(enc(m_d->path()).constData(), 0755), 0);
        for (const char* folder : {"shared", "drop"}) {
            QVERIFY(QDir().mkpath(d(folder)));
            QVERIFY(chownTo(d(folder), kTeammate, kTeam));
            QCOMPARE(::chmod(enc(d(folder)).constData(), mode_t(folderMode)), 0);
        }
        put(c("mine.txt"), "the user's own text");
        put(c("new.txt"), "pasted text");
        const auto linkAs = [&](const QString& by, const QString& to, const QString& at) {
            if (by == "user") return ::symlink(enc(to).constData(), enc(at).constData()) == 0;
            const uid_t uid = by == "folder owner" ? kTeammate : kMember;
            const testsupport::ChildResult made = asUser(uid, kTeam, [&] {
                return QByteArray::number(::symlink(enc(to).constData(), enc(at).constData()));
            });
            return made.exited && made.output == "0";
        };
        if (secondHop) QVERIFY(linkAs("third user", c("mine.txt"), d("drop/next.txt")));
        QVERIFY(
            linkAs(owner, secondHop ? d("drop/next.txt") : c("mine.txt"), d("shared/note.txt")));

        const QByteArray got = failureOf([&] {
            if (road == "save")
                fs::writeFileAtomic(plat::unheld("D:\\shared\\note.txt"), "saved text");
            else
                fs::copyFile(plat::unheld("C:\\new.txt"), "D:\\shared\\note.txt");
        });

        if (refusedLink.isEmpty()) {
            QCOMPARE(got, QByteArray("0"));
            QCOMPARE(get(c("mine.txt")), QByteArray(road == "save" ? "saved text" : "pasted text"));
        } else {
            QCOMPARE(QString::fromUtf8(got),
                     "75|" + refusedLink +
                         " is a link another user made in a folder everyone may write to; it "
                         "was not followed and nothing was written.");
            QCOMPARE(get(c("mine.txt")), QByteArray("the user's own text"));
        }
        QVERIFY(QFileInfo(d("shared/note.txt")).isSymLink());
        QCOMPARE(leftovers(d("shared")), QStringList());
        QCOMPARE(leftovers(m_c->path()), QStringList());
    }

    // The sweep of leftover temporaries takes only this user's files with
    // a name we generate.
    void sweepTakesOnlyOurOwn()
    {
        const QString ours = d(".quorbix-copy-Ab3dEf6hIj9k");
        const QString similar = d(".quorbix-copy-notes");
        const QString longer = d(".quorbix-copy-Ab3dEf6hIj9k.txt");
        const QString theirs = d(".quorbix-copy-Zy8xWv7uTs6r");
        for (const QString& f : {ours, similar, longer, theirs})
            put(f, "x");
        const bool other = ::geteuid() == 0 && chownTo(theirs, kTeammate, kTeam);

        fs::copyFile(plat::unheld("C:\\src.txt"), "D:\\copy.txt");

        QVERIFY(!QFileInfo::exists(ours));
        QVERIFY(QFileInfo::exists(similar));
        QVERIFY(QFileInfo::exists(longer));
        if (!other) QSKIP("a second user is made only as the superuser");
        QVERIFY(QFileInfo::exists(theirs));
    }

    // Another user who may write a shared folder moves things while A's
    // save or paste runs: nothing of A's leaves A's folders, nothing
    // outside the folder checked is touched, and the old content comes
    // back from the copy the save made, whatever stands at its name now.
    void secondUserMoves_data()
    {
        // "copy" by path, "copy into" a held folder as Copy To copies, or "save"
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("inPlace"); // the file is the teammate's: written where it is
        QTest::addColumn<QString>("move");
        QTest::addColumn<QString>("at");
        QTest::newRow("kept copy swapped for a link to A's secret, then the disk fills")
            << "copy" << true << "kept to link"
            << "kept";
        QTest::newRow("kept copy swapped for a named pipe, then the disk fills")
            << "copy" << true << "kept to pipe"
            << "kept";
        QTest::newRow("folder swapped for a link to A's folder, paste in place")
            << "copy" << true << "folder to link"
            << "partial";
        QTest::newRow("folder swapped for a link to A's folder, save in place")
            << "save" << true << "folder to link"
            << "partial";
        QTest::newRow("folder swapped for a link to A's folder, paste through a temporary")
            << "copy" << false << "folder to link"
            << "complete";
        QTest::newRow("folder swapped for a link to A's folder, save through a temporary")
            << "save" << false << "folder to link"
            << "partial";
        // B watches the source being opened: a copy by path has its folder
        // by then.
        QTest::newRow("folder swapped for a link to A's folder when the source is opened")
            << "copy" << false << "folder to link"
            << "opened";
        QTest::newRow("folder swapped for a link to A's folder when Copy To opens the source")
            << "copy into" << false << "folder to link"
            << "opened";
        QTest::newRow("a link to another file of A's planted at the keep name")
            << "save" << true << "planted keep name"
            << "";
    }

    void secondUserMoves()
    {
        QFETCH(QString, road);
        QFETCH(bool, inPlace);
        QFETCH(QString, move);
        QFETCH(QString, at);
        if (::geteuid() != 0) QSKIP("a second user is made only as the superuser");
        const uid_t a = kMember, b = kTeammate;
        const auto own = [](const QString& host, uid_t uid, mode_t mode) {
            QVERIFY(chownTo(host, uid, kTeam));
            QCOMPARE(::chmod(enc(host).constData(), mode), 0);
        };
        for (const QString& top : {m_c->path(), m_d->path()})
            QCOMPARE(::chmod(enc(top).constData(), 0755), 0);
        // A's own folder, with a secret and a report of A's own.
        QVERIFY(QDir().mkpath(c("home/docs")));
        put(c("home/secret.txt"), "A's secret");
        put(c("home/docs/report.txt"), "A's own report");
        own(c("home"), a, 0755);
        own(c("home/docs"), a, 0755);
        own(c("home/secret.txt"), a, 0600);
        own(c("home/docs/report.txt"), a, 0644);
        put(c("new.txt"), "new content");
        QCOMPARE(::chmod(enc(c("new.txt")).constData(), 0644), 0);
        // The team's folder, which both may write.
        QVERIFY(QDir().mkpath(d("team/sub")));
        own(d("team"), b, 02775);
        own(d("team/sub"), b, 02775);
        const QByteArray old = "old report, longer than what replaces it";
        put(d("team/sub/report.txt"), old);
        own(d("team/sub/report.txt"), inPlace ? b : a, 0664);
        put(d("team/sub/plan.txt"), "A's plan");
        own(d("team/sub/plan.txt"), a, 0660);
        const QByteArray keep = enc(d("team/sub/.report.txt.quorbix-keep"));
        const auto asB = [&](const std::function<bool()>& body) {
            const testsupport::ChildResult r =
                asUser(b, kTeam, [&] { return body() ? QByteArray("moved") : QByteArray(); });
            QCOMPARE(r.output, QByteArray("moved"));
        };
        if (move == "planted keep name")
            asB([&] { return ::link(enc(d("team/sub/plan.txt")), keep) == 0; });

        const bool fails = move.startsWith("kept");
        const QByteArray step = at.toLatin1();
        const testsupport::ChildResult child = writeWithMove(
            std::pair{a, kTeam}, step.constData(),
            [&] {
                return withNotices([&] {
                    if (fails) fs::failNextCopyWith(61);
                    return failureOf([&] {
                        if (road == "copy into")
                            fs::copyFile(plat::unheld("C:\\new.txt"),
                                         fs::TargetFolder(plat::unheld("D:\\team\\sub")),
                                         "report.txt");
                        else if (road == "copy")
                            fs::copyFile(plat::unheld("C:\\new.txt"), "D:\\team\\sub\\report.txt");
                        else
                            fs::writeFileAtomic(plat::unheld("D:\\team\\sub\\report.txt"),
                                                "new content");
                    });
                });
            },
            [&] {
                asB([&] {
                    if (move == "folder to link")
                        return ::rename(enc(d("team/sub")), enc(d("team/sub.was"))) == 0 &&
                               ::symlink(enc(c("home/docs")), enc(d("team/sub"))) == 0;
                    return ::rename(keep, enc(d("team/sub/.report.txt.was"))) == 0 &&
                           (move == "kept to link" ? ::symlink(enc(c("home/secret.txt")), keep)
                                                   : ::mkfifo(keep, 0666)) == 0;
                });
            });

        QVERIFY2(child.exited, "the write hung or died");
        QCOMPARE(get(c("home/secret.txt")), QByteArray("A's secret"));
        QCOMPARE(get(c("home/docs/report.txt")), QByteArray("A's own report"));
        QCOMPARE(get(c("home/docs/plan.txt")), QByteArray("<missing>"));
        if (fails) {
            // The old content is back, from the copy the save holds open.
            QCOMPARE(child.output.left(3), QByteArray("61|"));
            QCOMPARE(get(d("team/sub/report.txt")), old);
            QCOMPARE(get(d("team/sub/.report.txt.was")), old); // what B took away
        } else if (road == "copy into") {
            // The run sees its folder gone and copies nothing.
            QCOMPARE(child.output, QByteArray("76|"));
            QCOMPARE(get(d("team/sub.was/report.txt")), old);
        } else {
            QCOMPARE(child.output, QByteArray("0")); // no notice either
            const QString folder = move == "folder to link" ? d("team/sub.was") : d("team/sub");
            QCOMPARE(get(folder + "/report.txt"), QByteArray("new content"));
            QCOMPARE(get(folder + "/plan.txt"), QByteArray("A's plan"));
            QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
            QStringList expected{"plan.txt", "report.txt"};
            if (move == "planted keep name") expected.prepend(".report.txt.quorbix-keep");
            QCOMPARE(names, expected);
        }
        if (move == "planted keep name") {
            struct stat planted, plan;
            QCOMPARE(::lstat(keep.constData(), &planted), 0);
            QCOMPARE(::stat(enc(d("team/sub/plan.txt")).constData(), &plan), 0);
            QCOMPARE(planted.st_ino, plan.st_ino); // B's link is left to B
        }
    }

    // A replaced file has exactly the access it had: what the folder's
    // default access list would give a new file is not given to it.
    void replacedFileKeepsItsAccess_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("ownList"); // the old file has an access list of its own
        for (const char* road : {"save", "copy"}) {
            QTest::addRow("%s over a file with no access list", road) << road << false;
            QTest::addRow("%s over a file with its own access list", road) << road << true;
        }
    }

    void replacedFileKeepsItsAccess()
    {
        QFETCH(QString, road);
        QFETCH(bool, ownList);
        QVERIFY(QDir().mkpath(d("shared")));
        // Whatever is made in the folder grants the user 4545 reading and
        // writing.
        const QByteArray folderDefault = posixAcl({{kAclUserObj, 7, kAclNoId},
                                                   {kAclUser, 6, 4545},
                                                   {kAclGroupObj, 5, kAclNoId},
                                                   {kAclMask, 7, kAclNoId},
                                                   {kAclOther, 0, kAclNoId}});
        put(d("shared/note.txt"), "old");
        QCOMPARE(::chmod(enc(d("shared/note.txt")).constData(), 0640), 0);
        const QByteArray fileList = posixAcl({{kAclUserObj, 6, kAclNoId},
                                              {kAclUser, 4, 4546},
                                              {kAclGroupObj, 4, kAclNoId},
                                              {kAclMask, 4, kAclNoId},
                                              {kAclOther, 0, kAclNoId}});
        if (::setxattr(enc(d("shared")).constData(), "system.posix_acl_default",
                       folderDefault.constData(), size_t(folderDefault.size()), 0) != 0 ||
            (ownList && ::setxattr(enc(d("shared/note.txt")).constData(), "system.posix_acl_access",
                                   fileList.constData(), size_t(fileList.size()), 0) != 0))
            QSKIP("this file system keeps no access lists");
        put(c("new.txt"), "new content");
        const QByteArray before = attribute(d("shared/note.txt"), "system.posix_acl_access");

        if (road == "copy")
            fs::copyFile(plat::unheld("C:\\new.txt"), "D:\\shared\\note.txt");
        else
            fs::writeFileAtomic(plat::unheld("D:\\shared\\note.txt"), "new content");

        QCOMPARE(get(d("shared/note.txt")), QByteArray("new content"));
        QCOMPARE(attribute(d("shared/note.txt"), "system.posix_acl_access"), before);
        QCOMPARE(before == "<none>", !ownList);
        struct stat st;
        QCOMPARE(::stat(enc(d("shared/note.txt")).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), 0640);
    }

    // A volume that stores no modes (FAT through FUSE) refuses every change
    // of them; a save or a paste over a file there goes on where the file
    // already has what was asked, or differs only in what the owner may do,
    // and fails on any other refusal, leaving the old file.
    void modeTheVolumeCannotKeep_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<int>("oldMode"); // the target's; 0: a new copy of a read-only file
        QTest::addColumn<int>("number");
        const struct {
            const char* name;
            int errnum;
            int rightNumber; // where the mode is already right
            int wrongNumber; // where a group or other bit would change
        } refusals[] = {{"ENOSYS", ENOSYS, 0, 75},
                        {"EOPNOTSUPP", EOPNOTSUPP, 0, 75},
                        {"EPERM", EPERM, 0, 70},
                        {"EIO", EIO, 57, 57}};
        for (const auto& r : refusals) {
            for (const char* road : {"save", "paste"}) {
                QTest::addRow("%s, %s, the mode already right", r.name, road)
                    << road << r.errnum << 0644 << r.rightNumber;
                QTest::addRow("%s, %s, a group bit not kept", r.name, road)
                    << road << r.errnum << 0664 << r.wrongNumber;
            }
            QTest::addRow("%s, paste of a read-only file to a new name", r.name)
                << "paste" << r.errnum << 0 << r.rightNumber;
        }
    }

    void modeTheVolumeCannotKeep()
    {
        QFETCH(QString, road);
        QFETCH(int, refusal);
        QFETCH(int, oldMode);
        QFETCH(int, number);
        const mode_t umaskWas = ::umask(022);
        put(c("new.txt"), "new content");
        QCOMPARE(::chmod(enc(c("new.txt")).constData(), oldMode ? 0644 : 0444), 0);
        if (oldMode) {
            put(d("note.txt"), "old content");
            QCOMPARE(::chmod(enc(d("note.txt")).constData(), mode_t(oldMode)), 0);
        }
        fs::refuseModeChangesWith(refusal);
        const int got = errorOf([&] {
            if (road == "save")
                fs::writeFileAtomic(plat::unheld("D:\\note.txt"), "new content");
            else
                fs::copyFile(plat::unheld("C:\\new.txt"), "D:\\note.txt");
        });
        fs::refuseModeChangesWith(0);
        ::umask(umaskWas);

        QCOMPARE(got, number);
        QCOMPARE(get(d("note.txt")), number ? QByteArray(oldMode ? "old content" : "<missing>")
                                            : QByteArray("new content"));
        struct stat st;
        if (oldMode) {
            QCOMPARE(::stat(enc(d("note.txt")).constData(), &st), 0);
            QCOMPARE(int(st.st_mode & 07777), number ? oldMode : 0644);
        }
        QCOMPARE(leftovers(m_d->path()), QStringList());
    }

    // Two saves in place of one file at once, from two running copies of
    // the program: the second is told the file is busy and touches
    // nothing, the first wins whole, and nobody is told of a save that
    // did not finish.
    void oneWriterInPlaceAtATime()
    {
        put(d("note.txt"), "old");
        QCOMPARE(::link(enc(d("note.txt")), enc(c("second name.txt"))), 0);
        const QByteArray first(4 << 20, 'a'), second(3 << 20, 'b');
        testsupport::RecordingMessageBoxes boxes;
        QByteArray secondResult;
        const testsupport::ChildResult child = writeWithMove(
            std::nullopt, "kept",
            [&] {
                return withNotices([&] {
                    return failureOf(
                        [&] { fs::writeFileAtomic(plat::unheld("D:\\note.txt"), first); });
                });
            },
            [&] {
                secondResult =
                    failureOf([&] { fs::writeFileAtomic(plat::unheld("D:\\note.txt"), second); });
            });

        QVERIFY(child.exited);
        QCOMPARE(child.output, QByteArray("0"));
        QCOMPARE(QString::fromUtf8(secondResult),
                 QStringLiteral("70|D:\\note.txt was left as it is: another save of it is still "
                                "at work. Try again once that save is done."));
        QCOMPARE(get(d("note.txt")), first);
        QCOMPARE(get(c("second name.txt")), first);
        fs::reportUnfinishedSaves();
        QCOMPARE(boxes.prompts(), QStringList());
        QCOMPARE(QDir(m_d->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"note.txt"}));
    }

    // A save refused for a full disk leaves the drive the room it had,
    // also where the disk ran full only at the copy of the old content.
    void refusedSaveGivesTheRoomBack()
    {
        if (::geteuid() != 0) QSKIP("a small drive is mounted only as the superuser");
        const QString drive = d("small");
        QVERIFY(QDir().mkpath(drive));
        const testsupport::ChildResult child = testsupport::inChild([&] {
            // A drive of its own, seen by this process alone.
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", enc(drive).constData(), "tmpfs", 0, "size=4m") != 0)
                return QByteArray("no mount");
            drives::setTable({{'C', m_c->path(), {}}, {'D', drive, {}}});
            // The user's home on the same drive, so that the old content
            // finds no room in the user's own folder either.
            qputenv("XDG_DATA_HOME", (drive + "/home").toUtf8());
            for (const char* f : {"/home/Quorbix/kept", "/home/Quorbix/unfinished"})
                QDir().mkpath(drive + f);
            put(drive + "/note.txt", QByteArray(1536 << 10, 'o'));
            if (::link(enc(drive + "/note.txt"), enc(drive + "/second.txt")) != 0)
                return QByteArray("no link");
            const auto freeBlocks = [&] {
                struct statvfs v;
                return ::statvfs(enc(drive).constData(), &v) == 0 ? qint64(v.f_bfree) : -1;
            };
            const qint64 before = freeBlocks();
            // Room for the new content, none left for the copy of the old.
            const QByteArray result = failureOf([] {
                fs::writeFileAtomic(plat::unheld("D:\\note.txt"), QByteArray(3 << 20, 'n'));
            });
            const qint64 after = freeBlocks();
            return result.left(3) + ' ' + QByteArray::number(before - after) + ' ' +
                   QByteArray::number(get(drive + "/note.txt") == QByteArray(1536 << 10, 'o'));
        });
        if (child.output == "no mount") QSKIP("no drive could be mounted here");
        QCOMPARE(child.output, QByteArray("61| 0 1"));
    }

    // A drive that kept a write in the program's memory but not on the disk
    // (a network or FUSE drive) may say so only at fsync or close: a new
    // file takes no name before it is known written, one told of after it
    // has its name goes again, and a file written over keeps its old
    // content. The failure is told as the drive told it.
    void lateWriteErrorLeavesNoPart_data()
    {
        QTest::addColumn<QString>("road"); // "new", "replace", "in place"
        QTest::addColumn<bool>("unnamed");
        QTest::addColumn<QString>("at");
        QTest::addColumn<int>("errnum");
        QTest::addColumn<bool>("elsewhere"); // the drive judged one that tells errors late
        QTest::addColumn<int>("number");
        // Who puts a file of the same size at the new file's name once it
        // has it, on a FUSE drive whose numbers come from the names (any
        // file there has the name's number): "" nobody, on the test's own
        // drive; "nobody" nobody, on that FUSE drive; "colleague" another
        // user; "own" the user, with other content.
        QTest::addColumn<QString>("taker");
        for (bool unnamed : {true, false}) {
            const char* t = unnamed ? "unnamed" : "named";
            QTest::addRow("new file, %s temporary, full at sync", t)
                << "new" << unnamed << "sync" << ENOSPC << true << 61 << "";
            QTest::addRow("new file, %s temporary, over quota at close", t)
                << "new" << unnamed << "close" << EDQUOT << true << 61 << "";
            QTest::addRow("new file, %s temporary, device error at the last close", t)
                << "new" << unnamed << "last close" << EIO << true << 57 << "";
            QTest::addRow("new file, %s temporary, a local drive full at the last close", t)
                << "new" << unnamed << "last close" << ENOSPC << false << 61 << "";
            QTest::addRow("new file, %s temporary, a local drive with a device error at the "
                          "last close",
                          t)
                << "new" << unnamed << "last close" << EIO << false << 57 << "";
            QTest::addRow("replacement, %s temporary, full at sync", t)
                << "replace" << unnamed << "sync" << ENOSPC << true << 61 << "";
            QTest::addRow("replacement, %s temporary, full at close", t)
                << "replace" << unnamed << "close" << ENOSPC << true << 61 << "";
            // A drive of a kind not known to tell errors late may do so all
            // the same: the old file goes only once the close is heard.
            QTest::addRow("replacement, %s temporary, a local drive full at close", t)
                << "replace" << unnamed << "close" << ENOSPC << false << 61 << "";
            // Its close was heard before the rename: the new content is
            // what the drive confirmed, and the old file went with the
            // rename. Told as a failure, it would have the user believe the
            // old file is still there.
            QTest::addRow("replacement, %s temporary, full at the last close after the rename", t)
                << "replace" << unnamed << "last close" << ENOSPC << true << 0 << "";
        }
        QTest::newRow("in place, full at close")
            << "in place" << true << "close" << ENOSPC << true << 61 << "";
        QTest::newRow("new file on a drive whose numbers come from the names, full at the last "
                      "close")
            << "new" << false << "last close" << ENOSPC << true << 61 << "nobody";
        QTest::newRow("new file on a drive whose numbers come from the names, full at the last "
                      "close, a colleague's file of the same size at the name")
            << "new" << false << "last close" << ENOSPC << true << 61 << "colleague";
        QTest::newRow("new file on a drive whose numbers come from the names, full at the last "
                      "close, a file of the user's of the same size at the name")
            << "new" << false << "last close" << ENOSPC << true << 61 << "own";
    }

    void lateWriteErrorLeavesNoPart()
    {
        QFETCH(QString, road);
        QFETCH(bool, unnamed);
        QFETCH(QString, at);
        QFETCH(int, errnum);
        QFETCH(bool, elsewhere);
        QFETCH(int, number);
        QFETCH(QString, taker);

        const QByteArray data(300000, 's');
        put(c("in.bin"), data);
        std::optional<QTemporaryDir> store;
        std::optional<LateDrive> late;
        QByteArray theirs;
        if (!taker.isEmpty()) {
            if (::geteuid() != 0) QSKIP("a drive is mounted only as the superuser");
            store.emplace();
            late.emplace(store->path(), m_d->path(), qint64(1) << 30, true);
            if (!late->mounted()) QSKIP(qPrintable(late->why()));
        }
        if (taker == "colleague" || taker == "own") {
            // Made beforehand, put at the name the moment the copy has it.
            const QString file = store->path() + "/.theirs";
            theirs = QByteArray(data.size(), taker == "own" ? 'o' : 't');
            put(file, theirs);
            if (taker == "colleague") QVERIFY(chownTo(file, kTeammate, kTeam));
            atStep("landed", [file, &store] {
                QCOMPARE(::rename(enc(file), enc(store->path() + "/out.bin")), 0);
            });
        }
        if (road != "new") put(d("out.bin"), "old target");
        if (road == "in place") QCOMPARE(::link(enc(d("out.bin")), enc(c("other name.bin"))), 0);
        fs::setUnnamedTemporaries(unnamed);
        fs::judgeDrivesAs(elsewhere ? fs::DriveKinds::AllKeptElsewhere : fs::DriveKinds::AllLocal);
        fs::failNextFileEnd(at.toLatin1().constData(), errnum);
        const QByteArray got =
            failureOf([] { fs::copyFile(plat::unheld("C:\\in.bin"), "D:\\out.bin"); });
        fs::judgeDrivesAs(fs::DriveKinds::AsTheyAre);
        fs::setCopyStepHook(nullptr);
        QCOMPARE(got.split('|').first(), QByteArray::number(number));
        // A file at the name that could not be told apart from the one
        // written is left, and the message names it.
        QCOMPARE(got.mid(got.indexOf('|') + 1).startsWith("D:\\out.bin now holds the new content"),
                 taker == "own");

        QByteArray expected = road == "new" ? QByteArray("<missing>") : "old target";
        if (number == 0) expected = data;
        if (!theirs.isEmpty()) expected = theirs;
        QCOMPARE(get(d("out.bin")), expected);
        if (road == "in place") QCOMPARE(get(c("other name.bin")), QByteArray("old target"));
        QCOMPARE(leftovers(m_d->path()), QStringList());
        QVERIFY(!QFileInfo::exists(d(".out.bin.quorbix-keep")));
        // The drive's word was on that one file.
        fs::copyFile(plat::unheld("C:\\in.bin"), "D:\\out.bin");
        QCOMPARE(get(d("out.bin")), data);
    }

    // A drive mounted while the program runs is judged as it is, not as the
    // drive mounted there before, though the kernel may give it that one's
    // device number and its top folder that one's inode number; and a new
    // file whose last close fails goes again on every road, also where a
    // link's new name has an inode number of its own and where the drive
    // is taken for a local one. No part under any name, an old file whole,
    // the failure told.
    void driveMountedWhileRunning_data()
    {
        QTest::addColumn<bool>("judgedLocal"); // the drive taken for a local one
        QTest::addColumn<bool>("over");        // the paste goes over a file there
        // The program dies should a new file take its name before its close
        // was heard: only a drive judged as it is says nothing too late.
        QTest::addColumn<bool>("killedOnceNamed");
        QTest::addColumn<bool>("save"); // the editor's save instead of a paste
        QTest::newRow("to a new name") << false << false << false << false;
        QTest::newRow("to a new name, killed should it have its name before its close")
            << false << false << true << false;
        QTest::newRow("over a file") << false << true << false << false;
        QTest::newRow("to a new name, the drive taken for a local one")
            << true << false << false << false;
        QTest::newRow("over a file, the drive taken for a local one")
            << true << true << false << false;
        QTest::newRow("a save to a new name, the drive taken for a local one")
            << true << false << false << true;
        QTest::newRow("a save over a file") << false << true << false << true;
    }

    void driveMountedWhileRunning()
    {
        QFETCH(bool, judgedLocal);
        QFETCH(bool, over);
        QFETCH(bool, killedOnceNamed);
        QFETCH(bool, save);
        if (::geteuid() != 0) QSKIP("a drive is mounted only as the superuser");
        QTemporaryDir dir;
        const QString point = dir.path() + "/drive";
        const QString store = dir.path() + "/store";
        QVERIFY(QDir().mkpath(point) && QDir().mkpath(store));
        drives::setTable({{'C', m_c->path(), {}}, {'D', point, {}}});
        const auto paste = [&](const QString& name) {
            return errorOf([&] {
                if (save) return fs::writeFileAtomic(plat::unheld("D:\\" + name), get(c(name)));
                const fs::TargetFolder into(plat::unheld("D:\\"));
                fs::copyFile(plat::unheld("C:\\" + name), into, name);
            });
        };

        // A local drive first, and a paste into it.
        if (::mount("tmpfs", enc(point).constData(), "tmpfs", 0, "size=16m") != 0)
            QSKIP("no drive could be mounted here");
        put(c("small.txt"), "small");
        const int first = paste("small.txt");
        const QByteArray landed = get(point + "/small.txt");
        QCOMPARE(::umount(enc(point).constData()), 0);
        QCOMPARE(first, 0);
        QCOMPARE(landed, QByteArray("small"));

        // In its place a drive whose store takes 1 MB and says so at a close.
        const QByteArray old = "the old content";
        if (over) put(store + "/big.dat", old);
        LateDrive late(store, point, 1 << 20);
        if (!late.mounted()) QSKIP(qPrintable(late.why()));
        put(c("big.dat"), QByteArray(6 << 20, 'b'));
        if (killedOnceNamed) {
            const testsupport::ChildResult child = testsupport::inChild([&] {
                g_killAt = "landed";
                fs::setCopyStepHook(killAtStep);
                return QByteArray::number(paste("big.dat"));
            });
            QCOMPARE(child.signal, 0);
            QCOMPARE(child.output, QByteArray::number(ErrDiskFull));
        } else {
            if (judgedLocal) fs::judgeDrivesAs(fs::DriveKinds::AllLocal);
            QCOMPARE(paste("big.dat"), int(ErrDiskFull));
            fs::judgeDrivesAs(fs::DriveKinds::AsTheyAre);
        }

        // A name taken away from a file still open is the drive's own
        // hidden name until the file is closed (FUSE's way), and goes then.
        QStringList there =
            QDir(store).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        there.removeIf([](const QString& n) { return n.startsWith(".fuse_hidden"); });
        QCOMPARE(there, over ? QStringList{"big.dat"} : QStringList());
        if (over) QCOMPARE(get(store + "/big.dat"), old);
        // What the store can keep lands there.
        QCOMPARE(paste("small.txt"), 0);
        QCOMPARE(get(store + "/small.txt"), QByteArray("small"));
    }

    // A save refused for a full disk gives back all the room it took on
    // ext4 too, which punches nothing past a file's end: the drive's free
    // blocks and the file's own are what they were.
    void refusedSaveGivesTheRoomBackOnExt4_data()
    {
        QTest::addColumn<int>("freeMb"); // what the drive has free before the save
        QTest::newRow("no room for the new content") << 1;
        QTest::newRow("room for the new content, none for a copy of the old") << 4;
    }

    void refusedSaveGivesTheRoomBackOnExt4()
    {
        QFETCH(int, freeMb);
        testsupport::LoopDrive drive("ext4", 24, {"-q", "-F", "-m", "0"});
        if (!drive.usable()) QSKIP(qPrintable(drive.why()));
        const QString root = drive.path();
        drives::setTable({{'C', m_c->path(), {}}, {'D', root, {}}});
        // The user's own folder on the drive too, so that the copy of the
        // old content finds no room there either.
        struct DataHome {
            QByteArray was = qgetenv("XDG_DATA_HOME");
            ~DataHome() { qputenv("XDG_DATA_HOME", was); }
        } dataHome;
        qputenv("XDG_DATA_HOME", (root + "/home").toUtf8());
        for (const char* f : {"/home/Quorbix/kept", "/home/Quorbix/unfinished"})
            QVERIFY(QDir().mkpath(root + f));
        const QByteArray old(6 << 20, 'o');
        put(root + "/note.txt", old);
        QCOMPARE(::link(enc(root + "/note.txt"), enc(root + "/second.txt")), 0);
        const qint64 filler = drive.freeBlocks() * drive.blockSize() - (qint64(freeMb) << 20);
        QVERIFY(filler > 0);
        put(root + "/filler.bin", QByteArray(filler, 'f'));
        const qint64 freeBefore = drive.freeBlocks();
        const qint64 blocks = blocksOf(root + "/note.txt");

        QCOMPARE(errorOf([] {
                     fs::writeFileAtomic(plat::unheld("D:\\note.txt"), QByteArray(9 << 20, 'n'));
                 }),
                 int(ErrDiskFull));

        QCOMPARE(drive.freeBlocks(), freeBefore);
        QCOMPARE(blocksOf(root + "/note.txt"), blocks);
        QCOMPARE(get(root + "/note.txt"), old);
        QVERIFY(!QFileInfo::exists(root + "/.note.txt.quorbix-keep"));
    }

    // A paste gives the copy the source's modification time on every road:
    // to a new name, over a file with one name (replaced), and over a file
    // with a second name or of another user (both written in place).
    void pasteKeepsTheSourceTime_data()
    {
        QTest::addColumn<QString>("old"); // the file pasted over
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("to a new name") << "none" << false;
        QTest::newRow("over a file with one name") << "one name" << false;
        QTest::newRow("over a file with a second name") << "two names" << true;
        QTest::newRow("over another user's file") << "theirs" << true;
    }

    void pasteKeepsTheSourceTime()
    {
        QFETCH(QString, old);
        QFETCH(bool, inPlace);
        if (old == "theirs" && ::geteuid() != 0)
            QSKIP("another user's file is made only as the superuser");

        const QByteArray data(300000, 'n');
        put(c("new.txt"), data);
        const timespec times[2] = {{1000000000, 123456789}, {981173106, 987654321}};
        QCOMPARE(::utimensat(AT_FDCWD, enc(c("new.txt")).constData(), times, 0), 0);
        if (old != "none") put(d("note.txt"), "old content, of another length");
        if (old == "two names") QCOMPARE(::link(enc(d("note.txt")), enc(c("second name.txt"))), 0);
        std::optional<testsupport::WithoutCapabilities> noChown;
        if (old == "theirs") {
            QCOMPARE(::chmod(enc(d("note.txt")).constData(), 0666), 0);
            QVERIFY(chownTo(d("note.txt"), kTeammate, kTeam));
            // A program that may not give files away: a replacement could
            // not keep the owner, so the file is written where it is.
            noChown.emplace(std::initializer_list<unsigned>{CAP_CHOWN},
                            "the right to give files away");
            if (!noChown->active()) QSKIP(qPrintable(noChown->why()));
        }
        struct stat before {};
        if (old != "none") QCOMPARE(::stat(enc(d("note.txt")).constData(), &before), 0);

        fs::copyFile(plat::unheld("C:\\new.txt"), "D:\\note.txt");
        noChown.reset();

        QCOMPARE(get(d("note.txt")), data);
        struct stat after;
        QCOMPARE(::stat(enc(d("note.txt")).constData(), &after), 0);
        if (old != "none") QCOMPARE(after.st_ino == before.st_ino, inPlace);
        QCOMPARE(qint64(after.st_mtim.tv_sec), qint64(times[1].tv_sec));
        QCOMPARE(qint64(after.st_mtim.tv_nsec), qint64(times[1].tv_nsec));
    }

    // A replacement keeps the inode flags the old file's owner set, exactly
    // those: no more from its folder. Where the temporary cannot take one,
    // the file is written in place, which keeps them all.
    void replacementKeepsInodeFlags_data()
    {
        QTest::addColumn<QString>("type"); // of the drive
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("flags");       // the old file's
        QTest::addColumn<int>("folderFlags"); // what the folder gives its new files
        QTest::addColumn<bool>("byOwner");    // written by its owner, not the superuser
        QTest::addColumn<bool>("inPlace");
        const int some = FS_NODUMP_FL | FS_NOATIME_FL | FS_SYNC_FL;
        for (const char* road : {"save", "copy"}) {
            QTest::addRow("%s, ext4, no dump, no access times, synchronous", road)
                << "ext4" << road << some << 0 << false << false;
            QTest::addRow("%s, ext4, the same by the file's owner", road)
                << "ext4" << road << some << 0 << true << false;
            QTest::addRow("%s, ext4, none where the folder gives some", road)
                << "ext4" << road << 0 << int(FS_NODUMP_FL | FS_NOATIME_FL) << false << false;
            QTest::addRow("%s, ext4, data journalling, which its owner cannot set", road)
                << "ext4" << road << int(FS_JOURNAL_DATA_FL | FS_NODUMP_FL) << 0 << true << true;
            QTest::addRow("%s, btrfs, no copy on write", road)
                << "btrfs" << road << int(FS_NOCOW_FL) << 0 << false << false;
        }
    }

    void replacementKeepsInodeFlags()
    {
        QFETCH(QString, type);
        QFETCH(QString, road);
        QFETCH(int, flags);
        QFETCH(int, folderFlags);
        QFETCH(bool, byOwner);
        QFETCH(bool, inPlace);

        const bool btrfs = type == "btrfs";
        testsupport::LoopDrive drive(type, btrfs ? 128 : 16,
                                     btrfs ? QStringList{"-q", "-f"} : QStringList{"-q", "-F"});
        if (!drive.usable()) QSKIP(qPrintable(drive.why()));
        drives::setTable({{'C', m_c->path(), {}}, {'D', drive.path(), {}}});
        const QString folder = drive.path() + "/work", note = folder + "/note.txt";
        QVERIFY(QDir().mkpath(folder));
        put(drive.path() + "/new.txt", "new content");
        // Flags such as no copy on write hold only from a file's start.
        put(note, QByteArray());
        if (flags && !setFlags(note, flags))
            QSKIP(qPrintable(QStringLiteral("this drive takes no flags %1 here: %2")
                                 .arg(flags, 0, 16)
                                 .arg(QString::fromLocal8Bit(std::strerror(errno)))));
        QVERIFY(appendTo(note, "old content"));
        QCOMPARE(flagsOf(note), flags);
        if (folderFlags) QVERIFY(setFlags(folder, folderFlags));
        if (byOwner) {
            QVERIFY(chownTo(folder, kTeammate, kTeam));
            QVERIFY(chownTo(note, kTeammate, kTeam));
        }
        struct stat before;
        QCOMPARE(::stat(enc(note).constData(), &before), 0);

        const auto write = [&road] {
            return failureOf([&road] {
                if (road == "copy")
                    fs::copyFile(plat::unheld("D:\\new.txt"), "D:\\work\\note.txt");
                else
                    fs::writeFileAtomic(plat::unheld("D:\\work\\note.txt"), "new content");
            });
        };
        if (byOwner) {
            const testsupport::ChildResult child = asUser(kTeammate, kTeam, write);
            QVERIFY(child.exited);
            QCOMPARE(child.output, QByteArray("0"));
        } else {
            QCOMPARE(write(), QByteArray("0"));
        }

        QCOMPARE(get(note), QByteArray("new content"));
        struct stat after;
        QCOMPARE(::stat(enc(note).constData(), &after), 0);
        QCOMPARE(after.st_ino == before.st_ino, inPlace);
        QCOMPARE(flagsOf(note), flags);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"note.txt"});
    }

    // The record of a save in place is trusted only as far as it can be:
    // written and synced before the file is touched, any name carried
    // whole, a kept copy vouched for only while it is the one the save
    // made, found by the next save wherever it lies.
    void unfinishedSaveRecords_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a newline in the file's name") << "newline";
        QTest::newRow("a name too long for a keep name beside it") << "long name";
        QTest::newRow("the records cannot be written") << "no records";
        QTest::newRow("the kept copy replaced after the kill") << "replaced";
        QTest::newRow("the kept copy in the user's own folder") << "own folder";
        QTest::newRow("cut short before the record had its name") << "cut before record";
        QTest::newRow("the kept copy's drive out at the next start") << "drive out";
        QTest::newRow("cut short before the record had its name, drive out")
            << "cut before record, drive out";
        // A link's new name has another number than the file it was made
        // from: the record knows the copy by the number its name shows.
        QTest::newRow("the kept copy on a drive that numbers names") << "drive numbering names";
    }

    void unfinishedSaveRecords()
    {
        QFETCH(QString, kind);
        QString name = "note.txt";
        if (kind == "newline") name = "two\nlines.txt";
        if (kind == "long name") name = QString(246, 'n') + ".txt";
        const QString file = d("files/" + name), win = "D:\\files\\" + name;
        QVERIFY(QDir().mkpath(d("files")));
        QString second = c("second name");
        std::optional<QTemporaryDir> store;
        std::optional<LateDrive> late;
        if (kind == "drive numbering names") {
            if (::geteuid() != 0) QSKIP("a drive is mounted only as the superuser");
            store.emplace();
            late.emplace(store->path(), d("files"), qint64(1) << 30);
            if (!late->mounted()) QSKIP(qPrintable(late->why()));
            second = d("files/second name");
        }
        put(file, "old content");
        QCOMPARE(::link(enc(file), enc(second)), 0);
        const QString records = QString::fromUtf8(qgetenv("XDG_DATA_HOME")) + "/Quorbix";
        QDir(records).removeRecursively();
        std::optional<testsupport::PermissionsBind> bind;
        if (kind == "own folder") {
            // A folder that takes no new file, holding a file that may be
            // written.
            bind.emplace();
            if (!bind->active()) QSKIP(qPrintable(bind->why()));
            QCOMPARE(::chmod(enc(d("files")).constData(), 0555), 0);
        }
        if (kind == "no records") {
            QVERIFY(QDir().mkpath(records));
            put(records + "/unfinished", "not a folder");
            const QByteArray got =
                failureOf([&] { fs::writeFileAtomic(plat::unheld(win), "new content"); });
            QVERIFY2(got.startsWith("76|D:\\files\\note.txt was left as it was: the record of "
                                    "this save"),
                     got.constData());
            QCOMPARE(get(file), QByteArray("old content"));
            QCOMPARE(QDir(d("files")).entryList(QDir::Files | QDir::Hidden),
                     QStringList({"note.txt"}));
            return;
        }

        const testsupport::ChildResult child = testsupport::inChild([&] {
            g_killAt = kind.startsWith("cut before record") ? "kept named" : "kept";
            fs::setCopyStepHook(killAtStep);
            fs::writeFileAtomic(plat::unheld(win), "new content");
            return QByteArray("not killed");
        });
        QCOMPARE(child.signal, SIGKILL);
        if (store) {
            // The drive's own hidden names of files the killed save held
            // open go once the drive hears they are closed.
            QTRY_VERIFY_WITH_TIMEOUT(QDir(store->path())
                                         .entryList({".fuse_hidden*"}, QDir::Files | QDir::Hidden)
                                         .isEmpty(),
                                     20000);
        }
        const bool driveOut = kind.endsWith("drive out");
        if (driveOut) {
            // The drive is taken out before the next start: the record waits
            // for it, tells nothing and takes nothing away meanwhile.
            QVERIFY(QDir().rename(d("files"), c("files on the stick")));
            testsupport::RecordingMessageBoxes boxes;
            fs::reportUnfinishedSaves();
            fs::reportUnfinishedSaves();
            QCOMPARE(boxes.prompts(), QStringList());
            QCOMPARE(QDir(records + "/unfinished").entryList(QDir::Files | QDir::Hidden).size(), 1);
            QVERIFY(QDir().rename(c("files on the stick"), d("files")));
        }
        if (kind.startsWith("cut before record")) {
            // The file was not touched yet: there is nothing to tell, and
            // the copy that had its name already is taken away.
            QCOMPARE(QDir(d("files")).entryList(QDir::Files | QDir::Hidden),
                     QStringList({".note.txt.quorbix-keep", "note.txt"}));
            testsupport::RecordingMessageBoxes boxes;
            fs::reportUnfinishedSaves();
            QCOMPARE(boxes.prompts(), QStringList());
            QCOMPARE(get(file), QByteArray("old content"));
            QCOMPARE(QDir(d("files")).entryList(QDir::Files | QDir::Hidden),
                     QStringList({"note.txt"}));
            QCOMPARE(QDir(records + "/unfinished").entryList(QDir::Files | QDir::Hidden),
                     QStringList());
            return;
        }
        QString kept = "D:\\files\\." + name + ".quorbix-keep";
        if (kind == "long name") {
            const QStringList beside =
                QDir(d("files")).entryList({".quorbix-keep-*"}, QDir::Files | QDir::Hidden);
            QCOMPARE(beside.size(), 1);
            QCOMPARE(beside.first().size(), 30);
            kept = "D:\\files\\" + beside.first();
        }
        if (kind == "own folder") {
            bind.reset();
            const QStringList there = QDir(records + "/kept").entryList(QDir::Files | QDir::Hidden);
            QCOMPARE(there, QStringList({".note.txt.quorbix-keep"}));
            kept = records + "/kept/.note.txt.quorbix-keep";
            QCOMPARE(get(kept), QByteArray("old content"));
        }
        if (kind == "replaced") {
            if (::geteuid() != 0) QSKIP("a second user is made only as the superuser");
            const QString there = d("files/.note.txt.quorbix-keep");
            QVERIFY(QFile::remove(there));
            put(there, "the teammate's file");
            QVERIFY(chownTo(there, kTeammate, kTeam));
        }
        const QString told =
            QStringLiteral("A save of %1 did not finish. The file's content from before that "
                           "save is kept in %2.")
                .arg(win, kept);

        testsupport::RecordingMessageBoxes boxes;
        fs::reportUnfinishedSaves();
        if (kind == "replaced") {
            QCOMPARE(boxes.prompts(),
                     QStringList({"A save of D:\\files\\note.txt did not finish. The copy of its "
                                  "content from before that save was kept in "
                                  "D:\\files\\.note.txt.quorbix-keep, but what is there now is "
                                  "not that copy: it has been moved or replaced since."}));
            boxes.clear();
            fs::reportUnfinishedSaves(); // told once
            QCOMPARE(boxes.prompts(), QStringList());
            return;
        }
        QCOMPARE(boxes.prompts(), QStringList({told}));
        // The next save of the file finds the copy too, wherever it lies.
        boxes.clear();
        if (kind == "own folder") bind.emplace();
        fs::writeFileAtomic(plat::unheld(win), "saved again");
        bind.reset();
        QCOMPARE(boxes.prompts(), QStringList({told}));
        QCOMPARE(get(second), QByteArray("saved again"));
    }

    // Whatever stops a write in place half-way, not only a file error, the
    // old content is put back before the failure goes on, and nothing of
    // the save is left behind to be told at the next start.
    void anyFailureInPlaceRestores_data()
    {
        QTest::addColumn<QString>("thrown");
        QTest::newRow("memory ran out") << "bad_alloc";
        QTest::newRow("any other exception") << "runtime_error";
    }

    void anyFailureInPlaceRestores()
    {
        QFETCH(QString, thrown);
        put(d("note.txt"), "the old content, longer than the new");
        QCOMPARE(::link(enc(d("note.txt")), enc(c("second name"))), 0);
        static QString s_thrown;
        s_thrown = thrown;
        fs::setCopyStepHook([](const char* step) {
            if (std::strcmp(step, "partial") != 0) return;
            if (s_thrown == "bad_alloc") throw std::bad_alloc();
            throw std::runtime_error("stopped");
        });
        bool caught = false;
        try {
            fs::writeFileAtomic(plat::unheld("D:\\note.txt"), "new");
        } catch (const std::bad_alloc&) {
            caught = thrown == "bad_alloc";
        } catch (const std::runtime_error& e) {
            caught = thrown == "runtime_error" && !dynamic_cast<const FileError*>(&e);
        }
        fs::setCopyStepHook(nullptr);
        QVERIFY(caught);
        QCOMPARE(get(c("second name")), QByteArray("the old content, longer than the new"));
        QCOMPARE(QDir(m_d->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"note.txt"}));
        testsupport::RecordingMessageBoxes boxes;
        fs::reportUnfinishedSaves();
        QCOMPARE(boxes.prompts(), QStringList());
    }

    // A paste stays on the drive it began on: once its folder is no longer
    // there (the drive unmounted, the folder replaced), the files left are
    // refused and nothing lands where the folder's path leads now.
    void copiesStayInTheirFolder_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("the folder replaced by an empty one") << "replaced";
        QTest::newRow("the drive unmounted") << "unmounted";
    }

    void copiesStayInTheirFolder()
    {
        QFETCH(QString, change);
        if (change == "unmounted" && ::geteuid() != 0)
            QSKIP("a drive is mounted only as the superuser");
        for (const char* n : {"a.txt", "b.txt"})
            put(c(n), n);
        const QString folder = d("usb");
        QVERIFY(QDir().mkpath(folder));
        const testsupport::ChildResult child = testsupport::inChild([&] {
            if (change == "unmounted" &&
                (::unshare(CLONE_NEWNS) != 0 ||
                 ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 ::mount("tmpfs", enc(folder).constData(), "tmpfs", 0, "size=4m") != 0))
                return QByteArray("no mount");
            QByteArray out;
            fs::TargetFolder into(plat::unheld("D:\\usb"));
            out += failureOf([&] { fs::copyFile(plat::unheld("C:\\a.txt"), into, "a.txt"); });
            if (change == "unmounted") {
                // The drive is held while the paste runs; an eject that
                // goes ahead anyway takes it from under the paste.
                if (::umount(enc(folder).constData()) != 0)
                    ::umount2(enc(folder).constData(), MNT_DETACH);
            } else {
                ::rename(enc(folder).constData(), enc(d("usb.was")).constData());
                QDir().mkpath(folder);
            }
            out += ' ' + failureOf([&] { fs::copyFile(plat::unheld("C:\\b.txt"), into, "b.txt"); });
            out += ' ' + QDir(folder)
                             .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                             .join(',')
                             .toUtf8();
            return out;
        });
        if (child.output == "no mount") QSKIP("no drive could be mounted here");
        QCOMPARE(child.output, QByteArray("0 76| "));
        if (change == "replaced")
            QCOMPARE(QDir(d("usb.was")).entryList(QDir::Files), QStringList({"a.txt"}));
    }

    void renameNeverReplaces_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("number");

        QTest::newRow("file onto a file") << "C:\\a.txt"
                                          << "C:\\b.txt" << 58;
        QTest::newRow("folder onto an empty folder") << "C:\\fa"
                                                     << "C:\\fb" << 58;
        QTest::newRow("file onto a folder") << "C:\\a.txt"
                                            << "C:\\fb" << 58;
        QTest::newRow("folder onto a file") << "C:\\fa"
                                            << "C:\\b.txt" << 58;
        QTest::newRow("file onto itself") << "C:\\a.txt"
                                          << "C:\\a.txt" << 58;
        QTest::newRow("file onto another name of itself") << "C:\\a.txt"
                                                          << "C:\\h.txt" << 58;
        QTest::newRow("source missing") << "C:\\none.txt"
                                        << "C:\\new.txt" << 53;
        QTest::newRow("source's folder missing") << "C:\\gone\\a.txt"
                                                 << "C:\\new.txt" << 76;
        QTest::newRow("target's folder missing") << "C:\\a.txt"
                                                 << "C:\\gone\\a.txt" << 76;
        QTest::newRow("folder into itself") << "C:\\fa"
                                            << "C:\\fa\\inner" << 75;
        QTest::newRow("letter with no drive") << "C:\\a.txt"
                                              << "Q:\\a.txt" << 68;
    }

    void renameNeverReplaces()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, number);

        put(c("a.txt"), "AAA");
        put(c("b.txt"), "BBB");
        QDir().mkpath(c("fa"));
        put(c("fa/keep.txt"), "in fa");
        QDir().mkpath(c("fb"));
        const bool hardLink = to.endsWith("h.txt");
        if (hardLink) QCOMPARE(::link(enc(c("a.txt")), enc(c("h.txt"))), 0);

        QCOMPARE(errorOf([&] { fs::rename(plat::unheld(from), to); }), number);
        if (hardLink) QCOMPARE(get(c("h.txt")), QByteArray("AAA"));

        QCOMPARE(get(c("a.txt")), QByteArray("AAA"));
        QCOMPARE(get(c("b.txt")), QByteArray("BBB"));
        QCOMPARE(get(c("fa/keep.txt")), QByteArray("in fa"));
        QVERIFY(QFileInfo(c("fb")).isDir());
        QVERIFY(!QFileInfo::exists(c("fa/inner")));
        QVERIFY(!QFileInfo::exists(c("new.txt")));
    }

    void renameMoves_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("moved"); // the file that must now hold "AAA"

        QTest::newRow("file") << "C:\\a.txt"
                              << "C:\\b.txt"
                              << "C:\\b.txt";
        QTest::newRow("file, name differing in case") << "C:\\a.txt"
                                                      << "C:\\A.txt"
                                                      << "C:\\A.txt";
        QTest::newRow("folder") << "C:\\fa"
                                << "C:\\fz"
                                << "C:\\fz\\a.txt";
        QTest::newRow("file to another drive") << "C:\\a.txt"
                                               << "D:\\a.txt"
                                               << "D:\\a.txt";
    }

    void renameMoves()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, moved);

        put(c("a.txt"), "AAA");
        QDir().mkpath(c("fa"));
        put(c("fa/a.txt"), "AAA");

        fs::rename(plat::unheld(from), to);

        QCOMPARE(get(drives::toHost(moved)), QByteArray("AAA"));
        QVERIFY(!QFileInfo(drives::toHost(from)).exists());
    }

    // A volume that compares names without case finds the file or folder
    // being renamed under its new spelling: that is no duplicate, whether
    // the volume numbers each spelling anew (FUSE drives) or finds one
    // inode under both, to which a rename from one to the other is
    // nothing. Another entry, or another name of the same file, still is.
    void caseOnlyRename_data()
    {
        QTest::addColumn<bool>("perSpelling");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("lastMoveFails"); // errno of the move to the new name
        QTest::addColumn<QString>("result");    // number and message, as failureOf
        QTest::addColumn<QStringList>("names"); // the folder afterwards
        QTest::addColumn<QString>("file");      // where Case.txt's content is
        const QStringList before{"Case.txt", "Dir", "a.txt", "b.txt"};
        for (const bool perSpelling : {false, true}) {
            const char* volume = perSpelling ? "a number for each spelling" : "one inode";
            QTest::addRow("%s: file", volume)
                << perSpelling << "Case.txt"
                << "CASE.txt" << 0 << "0" << QStringList{"CASE.txt", "Dir", "a.txt", "b.txt"}
                << "CASE.txt";
            QTest::addRow("%s: folder", volume)
                << perSpelling << "Dir"
                << "DIR" << 0 << "0" << QStringList{"Case.txt", "DIR", "a.txt", "b.txt"}
                << "Case.txt";
            QTest::addRow("%s: another file's spelling", volume)
                << perSpelling << "a.txt"
                << "B.TXT" << 0 << "58|" << before << "Case.txt";
            QTest::addRow("%s: the same name", volume)
                << perSpelling << "Case.txt"
                << "Case.txt" << 0 << "58|" << before << "Case.txt";
        }
        QTest::newRow("one inode: another name of the same file")
            << false << "a.txt"
            << "A.TXT" << 0 << "58|" << before << "Case.txt";
        QTest::newRow("the volume fails the move to the new name")
            << false << "Case.txt"
            << "CASE.txt" << EIO << "57|" << before << "Case.txt";
        // Another program's file of the new name then takes the old one too.
        QTest::newRow("the new name taken just before the last move")
            << false << "Case.txt"
            << "CASE.txt" << EEXIST
            << "58|C:\\vol\\Case.txt could not take its new name, nor its old one back; it is "
               "now named C:\\vol\\quorbix-rename-*."
            << QStringList{"CASE.txt", "Dir", "a.txt", "b.txt", "quorbix-rename-*"}
            << "quorbix-rename-*";
    }

    void caseOnlyRename()
    {
        QFETCH(bool, perSpelling);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, lastMoveFails);
        QFETCH(QString, result);
        QFETCH(QStringList, names);
        QFETCH(QString, file);
        QVERIFY(QDir().mkpath(c("vol/Dir")));
        put(c("vol/Case.txt"), "case");
        put(c("vol/Dir/in.txt"), "in the folder");
        put(c("vol/a.txt"), "a");
        put(c("vol/b.txt"), "b");
        const bool otherName = QByteArray(QTest::currentDataTag()).contains("another name");
        if (otherName) QCOMPARE(::link(enc(c("vol/a.txt")), enc(c("a hard link"))), 0);
        CaseBlindVolume volume;
        volume.perSpelling = perSpelling;
        volume.lastMoveFails = lastMoveFails;
        volume.newName = enc(c("vol/" + to));
        fs::setRenameSeam(&volume);

        const QByteArray got =
            failureOf([&] { fs::rename(plat::unheld("C:\\vol\\" + from), "C:\\vol\\" + to); });
        fs::setRenameSeam(nullptr);

        // The name a file takes on its way is not known in advance.
        static const QRegularExpression between("quorbix-rename-[A-Za-z0-9]{12}");
        const auto blurred = [](QString text) {
            return text.replace(between, QStringLiteral("quorbix-rename-*"));
        };
        QCOMPARE(blurred(QString::fromUtf8(got)), result);
        QStringList listed = QDir(c("vol")).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        const QStringList real = listed;
        for (QString& name : listed)
            name = blurred(name);
        QCOMPARE(listed, names);
        QCOMPARE(get(c("vol/" + real.at(listed.indexOf(file)))), QByteArray("case"));
        const QString folder = names.contains("DIR") ? "DIR" : "Dir";
        QCOMPARE(get(c("vol/" + folder + "/in.txt")), QByteArray("in the folder"));
        QCOMPARE(get(c("vol/a.txt")), QByteArray("a"));
        QCOMPARE(get(c("vol/b.txt")), QByteArray("b"));
    }

    // The same on an exFAT stick through FUSE, as a USB stick is used.
    void caseOnlyRenameOnExfat_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("number");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("file") << "Case.txt"
                              << "CASE.txt" << 0 << QStringList{"CASE.txt", "Dir", "other.txt"};
        QTest::newRow("folder") << "Dir"
                                << "DIR" << 0 << QStringList{"Case.txt", "DIR", "other.txt"};
        QTest::newRow("another file's spelling")
            << "other.txt"
            << "case.TXT" << 58 << QStringList{"Case.txt", "Dir", "other.txt"};
    }

    void caseOnlyRenameOnExfat()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, number);
        QFETCH(QStringList, names);
        ExfatStick stick(d("stick"));
        if (!stick.mounted()) QSKIP(qPrintable(stick.why()));
        put(stick.path() + "/Case.txt", "case");
        put(stick.path() + "/other.txt", "other");
        QVERIFY(QDir().mkpath(stick.path() + "/Dir"));
        put(stick.path() + "/Dir/in.txt", "in the folder");
        drives::setTable({{'C', m_c->path(), {}}, {'E', stick.path(), {}}});

        QCOMPARE(errorOf([&] { fs::rename(plat::unheld("E:\\" + from), "E:\\" + to); }), number);

        QStringList listed = QDir(stick.path())
                                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                            QDir::Name | QDir::IgnoreCase);
        QCOMPARE(listed, names);
        QCOMPARE(get(stick.path() + "/" + (names.contains("CASE.txt") ? "CASE.txt" : "Case.txt")),
                 QByteArray("case"));
        QCOMPARE(get(stick.path() + "/other.txt"), QByteArray("other"));
        QCOMPARE(get(stick.path() + "/Dir/in.txt"), QByteArray("in the folder"));
    }

    void folders_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("number");

        QTest::newRow("make") << "make"
                              << "C:\\Data\\New" << 0;
        QTest::newRow("make, folder exists") << "make"
                                             << "C:\\Data" << 58;
        QTest::newRow("make, empty name after the parent") << "make"
                                                           << "C:\\Data\\" << 58;
        QTest::newRow("make, file of that name") << "make"
                                                 << "C:\\Data\\f.txt" << 58;
        QTest::newRow("make at a root") << "make"
                                        << "C:\\" << 58;
        QTest::newRow("make, parent missing") << "make"
                                              << "C:\\Nope\\New" << 76;
        QTest::newRow("make below a file") << "make"
                                           << "C:\\Data\\f.txt\\New" << 76;
        QTest::newRow("make, parent read-only") << "make-ro"
                                                << "C:\\Data\\New" << 70;
        QTest::newRow("make, no drive") << "make"
                                        << "Q:\\New" << 68;
        QTest::newRow("remove empty") << "remove"
                                      << "C:\\Data\\Empty" << 0;
        QTest::newRow("remove, holds a file") << "remove"
                                              << "C:\\Data" << 75;
        QTest::newRow("remove, holds only a folder") << "remove"
                                                     << "C:\\Data\\Outer" << 75;
        QTest::newRow("remove, missing") << "remove"
                                         << "C:\\Data\\Nope" << 76;
        QTest::newRow("remove, parent missing") << "remove"
                                                << "C:\\Nope\\Nope" << 76;
        QTest::newRow("remove a file") << "remove"
                                       << "C:\\Data\\f.txt" << 76;
        QTest::newRow("remove an empty drive root") << "remove"
                                                    << "E:\\" << 75;
        QTest::newRow("remove an empty drive root, no backslash") << "remove"
                                                                  << "E:" << 75;
    }

    void folders()
    {
        QFETCH(QString, op);
        QFETCH(QString, path);
        QFETCH(int, number);

        QDir().mkpath(c("Data/Empty"));
        QDir().mkpath(c("Data/Outer/Inner"));
        put(c("Data/f.txt"), "keep");
        QDir().mkpath(c("EmptyRoot"));
        drives::setTable(
            {{'C', m_c->path(), {}}, {'D', m_d->path(), {}}, {'E', c("EmptyRoot"), {}}});
        std::optional<testsupport::PermissionsBind> bind;
        if (op == "make-ro") {
            bind.emplace();
            if (!bind->active()) QSKIP(qPrintable(bind->why()));
            QVERIFY(QFile::setPermissions(c("Data"), QFile::ReadOwner | QFile::ExeOwner));
        }

        if (op.startsWith("make"))
            QCOMPARE(errorOf([&] { fs::makeFolder(plat::unheld(path)); }), number);
        else
            QCOMPARE(errorOf([&] { fs::removeFolder(plat::unheld(path)); }), number);

        if (number == 0) QCOMPARE(fs::folderExists(path), op == "make");
        QCOMPARE(get(c("Data/f.txt")), QByteArray("keep"));
        QVERIFY(QFileInfo(c("Data/Outer/Inner")).isDir());
        QVERIFY(QFileInfo(c("EmptyRoot")).isDir());
    }

    void readAndWrite_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("number");

        QTest::newRow("read") << "read"
                              << "C:\\src.txt" << 0;
        QTest::newRow("read a folder") << "read"
                                       << "D:\\sub" << 75;
        QTest::newRow("read, missing") << "read"
                                       << "C:\\nope.txt" << 53;
        QTest::newRow("read, folder missing") << "read"
                                              << "C:\\gone\\x.txt" << 76;
        QTest::newRow("write new") << "write"
                                   << "D:\\new.txt" << 0;
        QTest::newRow("write over old") << "write"
                                        << "C:\\src.txt" << 0;
        QTest::newRow("write over read-only") << "write"
                                              << "D:\\ro.txt" << 75;
        QTest::newRow("write onto a folder") << "write"
                                             << "D:\\sub" << 75;
        QTest::newRow("write, folder missing") << "write"
                                               << "D:\\gone\\x.txt" << 76;
        QTest::newRow("remove file") << "remove"
                                     << "C:\\src.txt" << 0;
        QTest::newRow("remove file, missing") << "remove"
                                              << "C:\\nope.txt" << 53;
        QTest::newRow("remove file, a folder") << "remove"
                                               << "D:\\sub" << 75;
    }

    void readAndWrite()
    {
        QFETCH(QString, op);
        QFETCH(QString, path);
        QFETCH(int, number);

        put(d("ro.txt"), "old content");
        QVERIFY(QFile::setPermissions(d("ro.txt"), QFile::ReadOwner));
        const QString host = drives::toHost(path);
        const QByteArray before = get(host);
        const QByteArray text("line one\r\nline two \xe9\n");

        QByteArray read;
        const int got = errorOf([&] {
            if (op == "read")
                read = fs::readFile(plat::unheld(path));
            else if (op == "write")
                fs::writeFileAtomic(plat::unheld(path), text);
            else
                fs::removeFile(path);
        });
        QCOMPARE(got, number);

        if (op == "read" && number == 0)
            QCOMPARE(read, before);
        else if (op == "write" && number == 0)
            QCOMPARE(get(host), text);
        else if (op == "remove" && number == 0)
            QVERIFY(!QFileInfo::exists(host));
        else
            QCOMPARE(get(host), before);
        QCOMPARE(get(d("ro.txt")), QByteArray("old content"));
        QVERIFY(QFileInfo(d("sub")).isDir());
    }

    void trashLandsInTrash_data()
    {
        QTest::addColumn<bool>("dataFolderExists");
        QTest::addColumn<bool>("folder");

        QTest::newRow("file") << true << false;
        QTest::newRow("folder") << true << true;
        QTest::newRow("file, data folder missing") << false << false;
        QTest::newRow("folder, data folder missing") << false << true;
    }

    void trashLandsInTrash()
    {
        QFETCH(bool, dataFolderExists);
        QFETCH(bool, folder);

        const QString dataHome = m_home.path() + "/.local/share";
        QDir(dataHome).removeRecursively();
        if (dataFolderExists) QVERIFY(QDir().mkpath(dataHome));
        QVERIFY(QDir::setCurrent(m_d->path()));

        const QString name = folder ? "old folder" : "old notes.txt";
        if (folder) {
            QDir().mkpath(c(name));
            put(c(name + "/inside.txt"), "inside");
        } else {
            put(c(name), "notes");
        }

        QString err;
        QVERIFY2(trash::moveToTrash(plat::unheld("C:\\" + name), &err), qPrintable(err));

        QVERIFY(!QFileInfo::exists(c(name)));
        const QString trashed = dataHome + "/Trash/files/" + name;
        if (folder)
            QCOMPARE(get(trashed + "/inside.txt"), QByteArray("inside"));
        else
            QCOMPARE(get(trashed), QByteArray("notes"));
        const QByteArray info = get(dataHome + "/Trash/info/" + name + ".trashinfo");
        QVERIFY2(info.startsWith("[Trash Info]"), info.constData());
        QCOMPARE(QDir(m_d->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"sub"});
    }

    void trashRefusalKeepsFile_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("noTrash");

        QTest::newRow("no trash can be made") << "C:\\keep.txt" << true;
        QTest::newRow("missing file") << "C:\\nope.txt" << false;
        QTest::newRow("letter with no drive") << "Q:\\keep.txt" << false;
    }

    void trashRefusalKeepsFile()
    {
        QFETCH(QString, path);
        QFETCH(bool, noTrash);

        const QString dataHome = m_home.path() + "/.local/share";
        QDir(dataHome).removeRecursively();
        QVERIFY(QDir().mkpath(dataHome));
        // A trash folder that is a plain file can never hold anything.
        if (noTrash) put(dataHome + "/Trash", "x");
        QVERIFY(QDir::setCurrent(m_d->path()));
        put(c("keep.txt"), "precious");

        QString err;
        QVERIFY(!trash::moveToTrash(plat::unheld(path), &err));

        QVERIFY(!err.isEmpty());
        QCOMPARE(get(c("keep.txt")), QByteArray("precious"));
        QCOMPARE(QDir(m_d->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"sub"});
        QFile::remove(dataHome + "/Trash");
    }

    void trashSeamSeesEachPath()
    {
        RecordingTrash rec;
        rec.failOn = c("b.txt");
        trash::setTrashSeam(&rec);
        put(c("a.txt"), "a");

        QString err;
        QVERIFY(trash::moveToTrash(plat::unheld("C:\\a.txt"), &err));
        QVERIFY(!trash::moveToTrash(plat::unheld("C:\\b.txt"), &err));
        QCOMPARE(err, QStringLiteral("refused"));
        QVERIFY(trash::moveToTrash(plat::unheld("D:\\sub"), &err));

        QCOMPARE(rec.sent, (QStringList{c("a.txt"), d("sub")}));
        QCOMPARE(get(c("a.txt")), QByteArray("a")); // the seam, not the disk
    }

    // What volume a drive holds is told by the system, not by the drive: a
    // network or FUSE drive whose server no longer answers must not hold
    // up the program each time the mount table moves. The same mount is the
    // same volume at every look; another mount at the same folder is not.
    void aDrivesVolumeIsToldWithoutAskingIt()
    {
        const QString store = d("store"), point = d("point"), log = c("requests.log");
        QDir().mkpath(store);
        QDir().mkpath(point);
        qputenv("QUORBIX_LATEFS_LOG", QFile::encodeName(log));
        QByteArray first;
        {
            LateDrive late(store, point, 1 << 20);
            qunsetenv("QUORBIX_LATEFS_LOG");
            if (!late.mounted()) QSKIP(qPrintable(late.why()));
            QVERIFY(QFile::resize(log, 0));
            first = volumes::atMountPoint(point);
            QVERIFY2(first.startsWith("mount:"), first.constData());
            QCOMPARE(volumes::atMountPoint(point), first);
            QCOMPARE(get(log), QByteArray());
        }
        LateDrive again(store, point, 1 << 20);
        QVERIFY(again.mounted());
        const QByteArray second = volumes::atMountPoint(point);
        QVERIFY(!second.isEmpty());
        QVERIFY(second != first);
    }

    // A FUSE drive whose program is stopped (as when the network drops under
    // an sshfs share) holds up no step: each road on it ends within the
    // deadline with 71, naming the drive, or passes over what it could not
    // read (a local folder's link onto it too); a held path on it asks its
    // program nothing; the local drive goes on meanwhile; and once the
    // program goes on, the drive works again.
    void aStoppedDriveHoldsUpNoStep()
    {
        const QString store = c("store"), point = c("share");
        QDir().mkpath(store + "/sub");
        QDir().mkpath(point);
        QDir().mkpath(c("from"));
        put(store + "/a.txt", "on the share\n");
        put(c("from/x.txt"), "local\n");
        QVERIFY(QFile::link(point + "/sub", c("from/toShare"))); // a road onto it from C:
        const QString log = c("requests.log");
        qputenv("QUORBIX_LATEFS_LOG", QFile::encodeName(log));
        LateDrive share(store, point, 1 << 20);
        qunsetenv("QUORBIX_LATEFS_LOG");
        if (!share.mounted()) QSKIP(qPrintable(share.why()));
        const pid_t program = share.program();
        QVERIFY(program > 0);
        const auto resume = qScopeGuard([program] { ::kill(program, SIGCONT); });
        stalls::setDeadline(1000);
        const auto deadline = qScopeGuard([] { stalls::setDeadline(0); });
        QVERIFY(stalls::driveOf(point).has_value());
        QVERIFY(!stalls::driveOf(c("from")).has_value());

        // A held path on the drive asks its program nothing.
        QVERIFY(QFile::resize(log, 0));
        const HeldPath deep("C:\\share\\sub\\a\\b\\c");
        QVERIFY(!deep.volume().isEmpty());
        QVERIFY(deep.onItsVolume());
        QCOMPARE(get(log), QByteArray());

        // Each road, taken with the program stopped. What it holds was made
        // while the drive answered.
        const HeldPath shareFolder("C:\\share"), localFolder("C:\\from");
        fs::TargetFolder intoShare(shareFolder), intoLocal(localFolder);
        fs::SourceFolder fromShare(shareFolder), fromLocal(localFolder);
        const Folder walked = FileSystemObject().GetFolder(shareFolder);
        struct Road {
            const char* name;
            std::function<QString()> take;
        };
        const auto failure = [](const std::function<void()>& step) {
            try {
                step();
            } catch (const FileError& e) {
                if (e.cause() != FileCause::NotAnswering)
                    return "other " + QString::number(e.number());
                return QString::number(e.number()) +
                       (e.message().contains("not answering") ? " not answering" : " unnamed");
            }
            return QStringLiteral("answered");
        };
        const std::vector<Road> roads = {
            {"pane refresh",
             [&] { return failure([&] { fs::folderNames(shareFolder.join("sub")); }); }},
            {"file read",
             [&] { return failure([] { fs::readFile(plat::unheld("C:\\share\\a.txt")); }); }},
            {"save",
             [&] {
                 return failure([] { fs::writeFileAtomic(HeldPath("C:\\share\\n.txt"), "n"); });
             }},
            {"paste into it",
             [&] {
                 return failure([&] { fs::copyFile(fromLocal, "x.txt", intoShare, "x.txt"); });
             }},
            {"paste from it",
             [&] {
                 return failure([&] { fs::copyFile(fromShare, "a.txt", intoLocal, "a.txt"); });
             }},
            {"search walk",
             [&] { return "passed over " + QString::number(walked.SubFolders().size()); }},
            {"pane on a local folder with a link onto it",
             [&] {
                 const auto names = fs::folderNames(localFolder);
                 return names->folders.contains("toShare") ? QStringLiteral("link listed")
                                                           : QStringLiteral("link left out");
             }},
        };
        const QMap<QString, QString> expected = {
            {"search walk", "passed over 0"},
            {"pane on a local folder with a link onto it", "link left out"},
        };
        for (const Road& road : roads) {
            QVERIFY(testsupport::stopProcess(program));
            QElapsedTimer clock;
            clock.start();
            QCOMPARE(road.take(), expected.value(road.name, "71 not answering"));
            QVERIFY2(clock.elapsed() < 10000, road.name);
            // Marked: the next step fails at once, and the local drive goes on.
            clock.restart();
            QCOMPARE(failure([] { fs::folderNames(HeldPath("C:\\share")); }),
                     QStringLiteral("71 not answering"));
            QVERIFY(fs::folderNames(localFolder)->files.contains("x.txt"));
            QVERIFY2(clock.elapsed() < 500, road.name);
            // The program goes on: the call that waited returns.
            QCOMPARE(::kill(program, SIGCONT), 0);
            QTRY_COMPARE_WITH_TIMEOUT(stalls::workersRunning(), 0, 30000);
        }
        // What was given up on and answered later went no further.
        QVERIFY(!QFile::exists(store + "/n.txt") && !QFile::exists(store + "/x.txt"));
        QCOMPARE(fs::folderNames(shareFolder)->files, QStringList{"a.txt"});
        QCOMPARE(fs::folderNames(localFolder)->folders, QStringList{"toShare"});
        QCOMPARE(fs::readFile(plat::unheld("C:\\share\\a.txt")), QByteArray("on the share\n"));
        fs::copyFile(fromLocal, "x.txt", intoShare, "x.txt");
        QCOMPARE(get(store + "/x.txt"), QByteArray("local\n"));
    }

    // A share that is only slow (a link that pauses once, a server that
    // writes slowly) finishes what the user asked of it: a box that came
    // goes by itself, nothing is told as failed, and a save that keeps
    // writing tells it is answering, so no box comes. A reading nobody
    // asked for keeps the deadline.
    void aSlowShareFinishesWhatItWasAsked()
    {
        const QString store = c("slowstore"), point = c("slow");
        for (const QString& folder : {store, point, c("here")})
            QDir().mkpath(folder);
        for (int i = 0; i < 200; ++i)
            put(store + QStringLiteral("/f%1.txt").arg(i, 3, 10, QChar('0')), "x");
        QByteArray huge(3 << 20, Qt::Uninitialized);
        for (qsizetype i = 0; i < huge.size(); ++i)
            huge[i] = char(i * 7 + i / 4096);
        put(store + "/huge.bin", huge);
        const QString slowness = c("slowness");
        put(slowness, "");
        qputenv("QUORBIX_LATEFS_SLOW", QFile::encodeName(slowness));
        LateDrive share(store, point, qint64(1) << 30);
        qunsetenv("QUORBIX_LATEFS_SLOW");
        if (!share.mounted()) QSKIP(qPrintable(share.why()));
        // The program's own deadline: a box after 2 s of silence.
        QByteArray saved(24 << 20, Qt::Uninitialized);
        for (qsizetype i = 0; i < saved.size(); ++i)
            saved[i] = char(i % 251);

        struct Row {
            const char* name;
            QByteArray slowness;
            std::function<QString()> take;
            int boxes; // that came and went by themselves
        };
        const std::vector<Row> rows = {
            {"a folder read pauses once", "once readdir 3000",
             [] { return QString::number(fs::folderNames(HeldPath("C:\\slow"))->files.size()); },
             1},
            {"an open pauses once", "once open 3000",
             [&] {
                 fs::copyFile(HeldPath("C:\\slow\\huge.bin"), "C:\\here\\huge.bin");
                 return QString::number(get(c("here/huge.bin")) == huge);
             },
             1},
            {"a read pauses once", "once read 3000",
             [&] { return QString::number(fs::readFile(HeldPath("C:\\slow\\huge.bin")) == huge); },
             1},
            {"a server that writes 3 MB a second", "rate 3000000",
             [&] {
                 fs::writeFileAtomic(HeldPath("C:\\slow\\saved.bin"), saved);
                 return QString::number(get(store + "/saved.bin") == saved);
             },
             0},
        };
        const QMap<QString, QString> expected = {{"a folder read pauses once", "201"}};
        for (const Row& row : rows) {
            testsupport::RecordingWaiting waiting;
            put(slowness, row.slowness);
            QString got;
            try {
                got = row.take();
            } catch (const FileError& e) {
                got = QString::number(e.number()) + ' ' + e.message();
            }
            QCOMPARE(got, expected.value(row.name, "1"));
            QVERIFY2(waiting.stops == 0 && !waiting.up, row.name);
            QCOMPARE(waiting.wentByThemselves, row.boxes);
            for (const QString& text : waiting.shown)
                QVERIFY2(text.contains("The drive at C:\\slow is not answering"), qPrintable(text));
            put(slowness, "");
        }

        // Nobody asked for these readings: given up at the deadline, and
        // the drive is back once the paused call returns, with nothing of
        // it left open (a folder held open would keep it from being
        // unmounted). The search walk's reading ends quietly.
        testsupport::RecordingWaiting waiting;
        struct Reading {
            const char* name;
            std::function<void()> read;
            QString outcome;
        };
        const std::vector<Reading> readings = {
            {"a pane's", [] { fs::folderNames(HeldPath("C:\\slow")); }, "71 not answering"},
            {"the file dialog's", [] { fs::folderEntries("C:\\slow"); }, "71 not answering"},
            {"the search walk's", [] { FileSystemObject().GetFolder("C:\\slow").SubFolders(); },
             "answered"},
        };
        for (const Reading& r : readings) {
            put(slowness, "once readdir 3000");
            {
                const stalls::Unasked unasked;
                QCOMPARE(stallOutcome(r.read), r.outcome);
            }
            QTRY_COMPARE_WITH_TIMEOUT(stalls::workersRunning(), 0, 30000);
            QVERIFY2(testsupport::openUnder(point).isEmpty(), r.name);
        }
        QVERIFY(waiting.shown.isEmpty());
        QCOMPARE(fs::folderNames(HeldPath("C:\\slow"))->files.size(), 202);
    }

    // What the user is told of a copy stopped at its end is what is there:
    // stopped before the file had its name, nothing is left under that
    // name, also where the name was being given as the user stopped it;
    // stopped once it had its name (its last close slow), it is told as
    // copied, and it stays.
    void aCopyToldAsNotDoneLeavesNothing()
    {
        const QString store = c("endstore"), point = c("end");
        for (const QString& folder : {store, point, c("from")})
            QDir().mkpath(folder);
        put(c("from/x.txt"), "local\n");
        const QString slowness = c("slowness");
        put(slowness, "");
        qputenv("QUORBIX_LATEFS_SLOW", QFile::encodeName(slowness));
        LateDrive share(store, point, 1 << 20);
        qunsetenv("QUORBIX_LATEFS_SLOW");
        if (!share.mounted()) QSKIP(qPrintable(share.why()));
        stalls::setDeadline(1000);
        const auto deadline = qScopeGuard([] { stalls::setDeadline(0); });
        struct Row {
            const char* name;
            QByteArray slowness;
            QString told;
            QByteArray there;
        };
        // The drive has no unnamed files and no RENAME_NOREPLACE: a copy is
        // a named temporary, closed once before it is linked to its name.
        const std::vector<Row> rows = {
            {"stopped at the close before its name", "once flush 3000", "71 not answering",
             "<missing>"},
            {"stopped while its name is given", "once link 3000", "71 not answering", "<missing>"},
            {"stopped at its last close", "once flush 0\nonce flush 3000", "answered", "local\n"},
        };
        for (const Row& row : rows) {
            testsupport::RecordingWaiting waiting;
            waiting.stopWhen = [] { return true; };
            put(slowness, row.slowness);
            QCOMPARE(stallOutcome(
                         [] { fs::copyFile(plat::unheld("C:\\from\\x.txt"), "C:\\end\\x.txt"); }),
                     row.told);
            QCOMPARE(waiting.stops, 1);
            QTRY_COMPARE_WITH_TIMEOUT(stalls::workersRunning(), 0, 30000);
            put(slowness, "");
            QVERIFY2(testsupport::contents(store + "/x.txt") == row.there, row.name);
            QCOMPARE(QDir(store).entryList(QDir::Files | QDir::Hidden),
                     row.there == "<missing>" ? QStringList() : QStringList{"x.txt"});
            QFile::remove(store + "/x.txt");
        }
    }

    // A share that stopped (its program stopped): the box naming it comes
    // within 3 s of a step the user asked for, and the step waits for the
    // user's word. Stop gives it up, writing nothing; should the drive
    // answer while the box is up, the box goes and the step finishes. Of
    // two shares, only the one that stopped is named and marked.
    void aStoppedShareWaitsForTheUsersWord()
    {
        const QString storeA = c("storeA"), storeB = c("storeB");
        const QString pointA = c("shareA"), pointB = c("shareB");
        for (const QString& folder : {storeA, storeB, pointA, pointB, c("from")})
            QDir().mkpath(folder);
        put(storeA + "/a.txt", "on share A\n");
        put(c("from/x.txt"), "local\n");
        LateDrive shareA(storeA, pointA, 1 << 20);
        if (!shareA.mounted()) QSKIP(qPrintable(shareA.why()));
        LateDrive shareB(storeB, pointB, 1 << 20);
        if (!shareB.mounted()) QSKIP(qPrintable(shareB.why()));
        const pid_t programB = shareB.program();
        QVERIFY(programB > 0);
        const auto resume = qScopeGuard([programB] { ::kill(programB, SIGCONT); });

        struct Row {
            const char* name;
            bool stop;  // the user presses Stop; else the drive answers while the box is up
            bool fromA; // a copy from share A, else from the local drive
            QString outcome;
            QByteArray landed; // what share B holds afterwards
        };
        const std::vector<Row> rows = {
            {"Stop gives the step up", true, false, "71 not answering", "<missing>"},
            {"the drive answers while the box is up", false, false, "copied", "local\n"},
            {"a copy from another share names the stopped one", true, true, "71 not answering",
             "<missing>"},
        };
        for (const Row& row : rows) {
            QFile::remove(storeB + "/x.txt");
            testsupport::RecordingWaiting waiting;
            QElapsedTimer clock;
            qint64 boxAfter = -1;
            waiting.onShow = [&] {
                boxAfter = clock.elapsed();
                if (!row.stop) ::kill(programB, SIGCONT);
            };
            waiting.stopWhen = [&] { return row.stop; };
            QVERIFY(testsupport::stopProcess(programB));
            clock.start();
            const QString outcome = stallOutcome([&] {
                fs::copyFile(row.fromA ? HeldPath("C:\\shareA\\a.txt")
                                       : plat::unheld("C:\\from\\x.txt"),
                             "C:\\shareB\\x.txt");
            });
            QCOMPARE(outcome == "answered" ? QStringLiteral("copied") : outcome, row.outcome);
            QCOMPARE(waiting.shown.size(), 1);
            QVERIFY2(boxAfter >= 0 && boxAfter < 3000, qPrintable(QString::number(boxAfter)));
            QVERIFY2(waiting.shown.first().startsWith("The drive at C:\\shareB is not answering"),
                     qPrintable(waiting.shown.first()));
            QCOMPARE(waiting.stops, row.stop ? 1 : 0);
            QVERIFY(!waiting.up);
            if (row.stop) {
                // Marked: the next step on it fails at once, with no box;
                // the other share answers as ever.
                clock.restart();
                QCOMPARE(stallOutcome([] { fs::folderNames(HeldPath("C:\\shareB")); }),
                         QStringLiteral("71 not answering"));
                QCOMPARE(fs::readFile(HeldPath("C:\\shareA\\a.txt")), QByteArray("on share A\n"));
                QVERIFY(clock.elapsed() < stalls::kDeadlineMs); // no second wait
                QCOMPARE(waiting.shown.size(), 1);
            }
            QCOMPARE(::kill(programB, SIGCONT), 0);
            QTRY_COMPARE_WITH_TIMEOUT(stalls::workersRunning(), 0, 30000);
            QCOMPARE(testsupport::contents(storeB + "/x.txt"), row.landed);
        }
    }

    // A path that reaches a share through links of a local drive (~/NAS
    // leading to /mnt/nas) is the share's: each link is read where it
    // lies, as the kernel follows it, and the share itself is asked
    // nothing, not even for the mount point. A held path through such a
    // link is held as the share's, by text.
    void aLinkIntoAShareIsTheShares_data()
    {
        QTest::addColumn<QString>("path");    // under C:
        QTest::addColumn<QString>("reaches"); // under the share, or "local"

        QTest::newRow("the share's folder itself") << "share"
                                                   << "";
        QTest::newRow("an absolute link") << "link\\sub\\b.txt"
                                          << "/sub/b.txt";
        QTest::newRow("the link itself") << "link"
                                         << "";
        QTest::newRow("a chain of links") << "chain\\a.txt"
                                          << "/a.txt";
        QTest::newRow("a relative link") << "rel\\b.txt"
                                         << "/sub/b.txt";
        QTest::newRow("dot-dot after a link") << "up\\a.txt"
                                              << "/a.txt";
        QTest::newRow("a link to a file on it") << "afile"
                                                << "/a.txt";
        QTest::newRow("a link on the share") << "share\\back\\x.txt"
                                             << "/back/x.txt";
        QTest::newRow("a local link") << "hop\\x.txt"
                                      << "local";
        QTest::newRow("a loop") << "loop1\\x.txt"
                                << "local";
        QTest::newRow("a link to nothing") << "dangling\\x.txt"
                                           << "local";
    }

    void aLinkIntoAShareIsTheShares()
    {
        QFETCH(QString, path);
        QFETCH(QString, reaches);
        const QString store = c("store"), point = c("share"), log = c("requests.log");
        const std::unique_ptr<LateDrive> mounted = linkedShare(store, point, log);
        LateDrive& share = *mounted;
        if (!share.mounted()) QSKIP(qPrintable(share.why()));
        const QByteArray shares = HeldPath("C:\\share").volume();
        QVERIFY(!shares.isEmpty());
        QVERIFY(QFile::resize(log, 0));

        const QString win = "C:\\" + path;
        QString reached;
        const auto drive = stalls::driveOf(drives::toHost(win), &reached);
        if (reaches == "local") {
            QVERIFY(!drive);
        } else {
            QVERIFY(drive);
            QCOMPARE(drive->point, point);
            QCOMPARE(reached, point + reaches);
            QCOMPARE(HeldPath(win).volume(), shares);
        }
        QCOMPARE(get(log), QByteArray());
    }

    // A link of a local drive into a share whose program is stopped holds
    // up no step that goes through it, nor one that only reads the folder
    // the link is in: each ends within the deadline with 71 naming the
    // share, or passes over the link; once the program goes on, every step
    // works, and what was given up on went no further.
    void aLinkIntoAStoppedShareHoldsUpNoStep_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("whenStopped");
        QTest::addColumn<QString>("whenAnswering");

        const QString notAnswering = "71 naming the share";
        QTest::newRow("a look through a link") << "fileExists" << notAnswering << "true";
        QTest::newRow("a pane's reading through a link")
            << "folderNames" << notAnswering << "b.txt";
        QTest::newRow("a save through a link") << "save" << notAnswering << "n";
        QTest::newRow("a chain of links") << "chain" << notAnswering << "true";
        QTest::newRow("a relative link") << "relative" << notAnswering << "b";
        QTest::newRow("dot-dot after a link") << "dot-dot" << notAnswering << "true";
        QTest::newRow("the editor's reader through a link")
            << "FileReader" << notAnswering << "on the share\n";
        QTest::newRow("a pane's reading of the folder holding the links")
            << "folder of links"
            << "elsewhere from hop local share store"
            << "chain elsewhere from hop link local rel share store up";
        QTest::newRow("a search walk over the folder holding the links")
            << "walk"
            << "requests.log src.txt"
            << "afile requests.log src.txt";
        QTest::newRow("the current folder through a link")
            << "current folder" << notAnswering << "C:\\link\\sub";
        QTest::newRow("a program's check through a link") << "program" << notAnswering << "found";
        QTest::newRow("a failure explained after the fact") << "explained" << notAnswering << "53";
        QTest::newRow("a movie through a link") << "movie"
                                                << "276"
                                                << "0";
        QTest::newRow("a kept copy of an unfinished save, told at start") << "records"
                                                                          << "waits"
                                                                          << "told";
    }

    void aLinkIntoAStoppedShareHoldsUpNoStep()
    {
        QFETCH(QString, road);
        QFETCH(QString, whenStopped);
        QFETCH(QString, whenAnswering);
        const QString store = c("store"), point = c("share"), log = c("requests.log");
        const std::unique_ptr<LateDrive> mounted = linkedShare(store, point, log);
        LateDrive& share = *mounted;
        if (!share.mounted()) QSKIP(qPrintable(share.why()));
        stalls::setDeadline(1000);
        media::setPlayerFactory([] { return std::make_unique<SilentPlayer>(); });
        const auto restore = qScopeGuard([] {
            stalls::setDeadline(0);
            media::setPlayerFactory(nullptr);
            mci::closeAll();
            drives::setCurrentFolder("C:\\"); // off the share before it goes
        });

        const std::map<QString, std::function<QString()>> roads = {
            {"fileExists", [] { return fs::fileExists("C:\\link\\a.txt") ? "true" : "false"; }},
            {"folderNames",
             [] { return fs::folderNames(HeldPath("C:\\link\\sub"))->files.join(' '); }},
            {"save",
             [&] {
                 fs::writeFileAtomic(HeldPath("C:\\link\\n.txt"), "n");
                 return QString(get(store + "/n.txt"));
             }},
            {"chain", [] { return fs::fileExists("C:\\chain\\a.txt") ? "true" : "false"; }},
            {"relative", [] { return QString(fs::readFile(unheld("C:\\rel\\b.txt"))); }},
            {"dot-dot", [] { return fs::fileExists("C:\\up\\a.txt") ? "true" : "false"; }},
            {"FileReader",
             [] {
                 fs::FileReader reader(unheld("C:\\link\\a.txt"), -1);
                 QByteArray text(64, 0);
                 text.truncate(reader.read(text.data(), text.size()));
                 return QString(text);
             }},
            {"folder of links",
             [] { return fs::folderNames(HeldPath("C:\\"))->folders.join(' '); }},
            {"walk",
             [] {
                 FileEnumeration files;
                 QStringList names{
                     files.First(FileSystemObject().GetFolder(HeldPath("C:\\")), "*", vbNormal)};
                 while (!names.last().isEmpty())
                     names.append(files.Next());
                 names.removeLast();
                 return names.join(' ');
             }},
            {"current folder",
             [] {
                 drives::setCurrentFolder("C:\\link\\sub");
                 return drives::currentFolder();
             }},
            {"program",
             [&] {
                 return resolveCommandLine("C:\\link\\tool", 1).program == c("link/tool") ? "found"
                                                                                          : "other";
             }},
            {"explained",
             [] {
                 return QString::number(
                     errorNumberFor(ENOENT, drives::toHost("C:\\share\\sub\\gone.txt")));
             }},
            {"records",
             [] {
                 static QStringList told;
                 told.clear();
                 fs::setNoticeSink([](const QString& text) { told.append(text); });
                 fs::reportUnfinishedSaves();
                 fs::setNoticeSink({});
                 return told.filter("did not finish").isEmpty() ? "waits" : "told";
             }},
            {"movie",
             [] {
                 const int got =
                     mci::mciSendString("open \"C:\\link\\a.avi\" type avivideo alias m");
                 mci::closeAll();
                 return QString::number(got);
             }},
        };
        // A save in place that was cut short on the share, its old content
        // kept beside the file: the next start tells where.
        const QString records = QString::fromUtf8(qgetenv("XDG_DATA_HOME")) + "/Quorbix";
        const auto noRecords = qScopeGuard([records] { QDir(records).removeRecursively(); });
        if (road == "records") {
            put(store + "/.doc.txt.quorbix-keep", "old content");
            QVERIFY(QDir().mkpath(records + "/unfinished"));
            put(records + "/unfinished/cut-short",
                enc(c("link/doc.txt")) + '\n' + enc(c("link/.doc.txt.quorbix-keep")) + '\n');
        }
        const auto take = [&] { return testsupport::stallVerdict(roads.at(road), "C:\\share"); };

        const pid_t program = share.program();
        QVERIFY(program > 0);
        const testsupport::WhileStopped stopped = testsupport::takeWhileStopped(program, take);
        QVERIFY(stopped.stopped);
        QCOMPARE(stopped.got, whenStopped);
        QVERIFY2(stopped.ms < 10000, qPrintable(QString::number(stopped.ms)));
        QCOMPARE(stalls::workersRunning(), 0);
        QVERIFY(!QFile::exists(store + "/n.txt")); // given up on: it went no further
        QCOMPARE(take(), whenAnswering);
    }

    // A copy given up on goes on in its worker until the drive answers, and
    // shares nothing with the window's thread meanwhile but through the
    // thread that gave it up: pastes on the local drive (each sweeping its
    // folder) go on as ever, before and after the drive answers again, and
    // the late copy lands nothing. Under the ThreadSanitizer build
    // (scripts/tsan.sh) any state the two threads use without that shows.
    void aGivenUpCopySharesNothingWithPastes()
    {
        const QString store = c("store"), point = c("share");
        for (const QString& folder : {store, point, c("from"), c("to")})
            QDir().mkpath(folder);
        QStringList names{"x.txt"};
        for (int i = 0; i < 6; ++i)
            names.append(QStringLiteral("f%1.txt").arg(i));
        for (const QString& name : names)
            put(c("from/" + name), name.toUtf8());
        LateDrive share(store, point, 1 << 20);
        if (!share.mounted()) QSKIP(qPrintable(share.why()));
        const pid_t program = share.program();
        QVERIFY(program > 0);
        const auto resume = qScopeGuard([program] { ::kill(program, SIGCONT); });
        stalls::setDeadline(500);
        const auto deadline = qScopeGuard([] { stalls::setDeadline(0); });
        const fs::SourceFolder from(HeldPath("C:\\from"));
        const fs::TargetFolder intoShare(HeldPath("C:\\share")), intoLocal(HeldPath("C:\\to"));

        g_stopAtChecked = program;
        fs::setCopyStepHook(stopProgramAtChecked);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(errorOf([&] { fs::copyFile(from, "x.txt", intoShare, "x.txt"); }), 71);
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY(testsupport::isStopped(program));
        QCOMPARE(stalls::workersRunning(), 1); // the given-up copy, waiting on the drive

        // Each paste changes the folder, so the next one sweeps it again.
        for (int i = 0; i < 3; ++i)
            fs::copyFile(from, names[i + 1], intoLocal, names[i + 1]);
        QCOMPARE(::kill(program, SIGCONT), 0);
        for (int i = 3; i < 6; ++i)
            fs::copyFile(from, names[i + 1], intoLocal, names[i + 1]);
        QTRY_COMPARE_WITH_TIMEOUT(stalls::workersRunning(), 0, 30000);

        QCOMPARE(QDir(c("to")).entryList(QDir::Files | QDir::Hidden), names.mid(1));
        for (const QString& name : names.mid(1))
            QCOMPARE(get(c("to/" + name)), name.toUtf8());
        QCOMPARE(QDir(store).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        // The drive answers again: the copy is made as ever.
        fs::copyFile(from, "x.txt", intoShare, "x.txt");
        QCOMPARE(get(store + "/x.txt"), QByteArray("x.txt"));
    }

    // A delete on a drive whose program stopped in the middle of the trash
    // step holds up no delete on another drive: that one goes to the trash
    // at once. Once the program goes on, the share's file is in the share's
    // trash with its record, or still in its place; never lost.
    void aStalledTrashHoldsUpNoOtherDelete()
    {
        const QString store = c("store"), point = c("share");
        QDir().mkpath(store);
        QDir().mkpath(point);
        put(store + "/s.txt", "on the share");
        put(c("local.txt"), "local");
        const QString dataHome = m_home.path() + "/.local/share";
        QDir(dataHome).removeRecursively();
        QVERIFY(QDir().mkpath(dataHome));
        // The program stops itself when the trash step looks for the
        // share's own trash: the real trash, well inside its step.
        qputenv("QUORBIX_LATEFS_STOP_AT", "/.Trash");
        LateDrive share(store, point, 1 << 20);
        qunsetenv("QUORBIX_LATEFS_STOP_AT");
        if (!share.mounted()) QSKIP(qPrintable(share.why()));
        const pid_t program = share.program();
        QVERIFY(program > 0);
        const auto resume = qScopeGuard([program] { ::kill(program, SIGCONT); });
        stalls::setDeadline(500);
        const auto deadline = qScopeGuard([] { stalls::setDeadline(0); });

        QString err;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!trash::moveToTrash(HeldPath("C:\\share\\s.txt"), &err));
        QVERIFY2(err.contains("is not answering"), qPrintable(err));
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY(testsupport::isStopped(program));
        QCOMPARE(stalls::workersRunning(), 1);

        clock.restart();
        QVERIFY2(trash::moveToTrash(HeldPath("C:\\local.txt"), &err), qPrintable(err));
        QVERIFY(clock.elapsed() < stalls::kDeadlineMs);
        QVERIFY(!QFileInfo::exists(c("local.txt")));
        QCOMPARE(get(dataHome + "/Trash/files/local.txt"), QByteArray("local"));
        QVERIFY(get(dataHome + "/Trash/info/local.txt.trashinfo").startsWith("[Trash Info]"));

        QCOMPARE(::kill(program, SIGCONT), 0);
        QTRY_COMPARE_WITH_TIMEOUT(stalls::workersRunning(), 0, 30000);
        const QString trashed = store + "/.Trash-" + QString::number(::geteuid());
        if (QFileInfo::exists(store + "/s.txt")) {
            QCOMPARE(get(store + "/s.txt"), QByteArray("on the share"));
            QVERIFY(!QFileInfo::exists(trashed + "/files/s.txt"));
        } else {
            QCOMPARE(get(trashed + "/files/s.txt"), QByteArray("on the share"));
            QVERIFY(get(trashed + "/info/s.txt.trashinfo").contains("\nPath=s.txt\n"));
        }
    }

    // A file of a drive that may stop answering is read for Qt's readers as
    // they ask for it, a block at a time, and gives every byte where a local
    // file gives it: across the ends of blocks, back in a block read before,
    // turning between places, more than a block at once, past its end.
    void aShareFileReadsAsALocalOne_data()
    {
        QTest::addColumn<ReadSteps>("steps");
        const qint64 mib = 1 << 20, size = 3 * mib + 123;
        ReadSteps small;
        for (qint64 at = 0; at < size + 8192; at += 4096)
            small << -1 << 4096;
        QTest::newRow("through it in small reads") << small;
        QTest::newRow("across the ends of blocks")
            << ReadSteps{mib - 10, 20, 2 * mib - 3, 6, 64 * 1024 - 1, 2};
        QTest::newRow("back in a block read before")
            << ReadSteps{10, 100, 2 * mib, 100, 20, 50, 2 * mib + 50, 10, 5, 5};
        QTest::newRow("three places in turn")
            << ReadSteps{0, 10, mib + 500, 10, 2 * mib + 900, 10, 0, 10, mib + 400, 200};
        QTest::newRow("more than a block at once") << ReadSteps{5, 2 * mib + 7, -1, 3 * mib};
        QTest::newRow("past the end") << ReadSteps{size - 5, 100, -1, 10, size + 10, 10, 0, 1};
    }
    void aShareFileReadsAsALocalOne()
    {
        QFETCH(ReadSteps, steps);
        const QString store = c("store"), point = c("share");
        QDir().mkpath(store);
        QDir().mkpath(point);
        const QByteArray content = noise((3 << 20) + 123);
        put(store + "/big.bin", content);
        put(c("big.bin"), content);
        LateDrive share(store, point, 1 << 20);
        if (!share.mounted()) QSKIP(qPrintable(share.why()));
        QVERIFY(stalls::driveOf(point).has_value());

        for (const char* path : {"C:\\share\\big.bin", "C:\\big.bin"}) {
            const std::unique_ptr<QIODevice> file = fs::openForReading(plat::unheld(path));
            QVERIFY(!file->isSequential());
            QCOMPARE(file->size(), content.size());
            for (qsizetype i = 0; i + 1 < steps.size(); i += 2) {
                if (steps[i] >= 0) QVERIFY(file->seek(steps[i]));
                const qint64 at = file->pos();
                const QByteArray got = file->read(steps[i + 1]);
                const QByteArray expected =
                    content.mid(qMin(at, qint64(content.size())), steps[i + 1]);
                QVERIFY2(got == expected, qPrintable(QStringLiteral("%1: %2 bytes at %3, got %4")
                                                         .arg(path)
                                                         .arg(steps[i + 1])
                                                         .arg(at)
                                                         .arg(got.size())));
                QCOMPARE(file->pos(), at + got.size());
            }
            fs::raiseReadFailure(*file); // nothing failed
        }
    }

    // FileReader on such a drive reads a block at a time and hands out what
    // its reader asks for, as on a local drive: a reading again from the
    // start, a file that grows past the limit while it is read.
    void aShareFileReaderHandsOutWhatIsAsked_data()
    {
        // Bytes asked for, the last again until the end; 0: back to the start.
        QTest::addColumn<ReadSteps>("asks");
        QTest::addColumn<int>("grows");  // bytes the file grows by once open
        QTest::addColumn<int>("number"); // the error that ends the reading, 0 none
        const qint64 mib = 1 << 20;
        QTest::newRow("the mark, then large blocks") << ReadSteps{3, 4 * mib} << 0 << 0;
        QTest::newRow("small reads") << ReadSteps{4096} << 0 << 0;
        QTest::newRow("back to the start half-way, then on to the end")
            << ReadSteps{3, mib, mib / 2, 0, 3, 4 * mib} << 0 << 0;
        QTest::newRow("grows past the limit while read")
            << ReadSteps{4 * mib} << (1 << 20) << int(ErrOutOfMemory);
    }
    void aShareFileReaderHandsOutWhatIsAsked()
    {
        QFETCH(ReadSteps, asks);
        QFETCH(int, grows);
        QFETCH(int, number);
        const QString store = c("store"), point = c("share");
        QDir().mkpath(store);
        QDir().mkpath(point);
        const QByteArray content = noise((3 << 20) + 123), more = noise(grows, 5);
        LateDrive share(store, point, 1 << 30);
        if (!share.mounted()) QSKIP(qPrintable(share.why()));
        const qint64 limit = content.size() + 10;

        for (const QString& host : {store + "/big.bin", c("big.bin")}) {
            put(host, content);
            const QString path = host == c("big.bin") ? "C:\\big.bin" : "C:\\share\\big.bin";
            fs::FileReader file(plat::unheld(path), limit);
            QCOMPARE(file.size(), content.size());
            if (grows) {
                QFile f(host);
                QVERIFY(f.open(QIODevice::Append));
                f.write(more);
            }
            const QByteArray whole = content + more;
            qint64 at = 0;
            const int got = errorOf([&] {
                for (qsizetype i = 0;; i = std::min(i + 1, asks.size() - 1)) {
                    const qint64 ask = asks[i];
                    if (ask == 0) {
                        file.rewind();
                        at = 0;
                        continue;
                    }
                    QByteArray buf(ask, Qt::Uninitialized);
                    const qsizetype n = file.read(buf.data(), ask);
                    QVERIFY(n <= ask);
                    QVERIFY2(buf.left(n) == whole.mid(at, n), qPrintable(path));
                    at += n;
                    if (n == 0 && i == asks.size() - 1) break;
                }
            });
            QCOMPARE(got, number);
            if (!number) QCOMPARE(at, qint64(content.size()));
        }
    }

    // A read that fails in the middle of a file of a share ends with the
    // failure for every reader, never a file shorter than it is: a share
    // that stops answering (its program stopped, as a server gone) within
    // the deadline, with 71 naming the drive; a place the disk cannot read
    // with 57. For Qt's readers the failure is explained, since the windows
    // show those by their cause, and a read that failed fails again. Once
    // a stopped share goes on, the file is read whole.
    void aReadThatFailsMidFileIsNoShortFile_data()
    {
        QTest::addColumn<bool>("forQt");       // read through openForReading, else FileReader
        QTest::addColumn<QByteArray>("fault"); // how the drive fails half-way
        QTest::addColumn<QString>("failure");  // number and detail, as it begins
        QTest::addColumn<bool>("explained");
        const QString stopped = "71 The drive at C:\\share is not answering";
        QTest::newRow("FileReader, share stopped")
            << false << QByteArray("QUORBIX_LATEFS_STOP_READ_AT") << stopped << true;
        QTest::newRow("Qt's readers, share stopped")
            << true << QByteArray("QUORBIX_LATEFS_STOP_READ_AT") << stopped << true;
        QTest::newRow("FileReader, I/O error")
            << false << QByteArray("QUORBIX_LATEFS_EIO_AT") << "57 Input/output error" << false;
        QTest::newRow("Qt's readers, I/O error")
            << true << QByteArray("QUORBIX_LATEFS_EIO_AT")
            << "57 reading it failed (Input/output error)" << true;
    }
    void aReadThatFailsMidFileIsNoShortFile()
    {
        QFETCH(bool, forQt);
        QFETCH(QByteArray, fault);
        QFETCH(QString, failure);
        QFETCH(bool, explained);
        const QString store = c("store"), point = c("share");
        QDir().mkpath(store);
        QDir().mkpath(point);
        const QByteArray content = noise(3 << 20);
        put(store + "/big.bin", content);
        qputenv(fault.constData(), QByteArray::number(content.size() / 2));
        LateDrive share(store, point, 1 << 20);
        qunsetenv(fault.constData());
        if (!share.mounted()) QSKIP(qPrintable(share.why()));
        const pid_t program = share.program();
        QVERIFY(program > 0);
        const auto resume = qScopeGuard([program] { ::kill(program, SIGCONT); });
        stalls::setDeadline(1000);
        const auto deadline = qScopeGuard([] { stalls::setDeadline(0); });

        const HeldPath path = plat::unheld("C:\\share\\big.bin");
        const auto read = [&] {
            if (!forQt) return fs::readFile(path);
            const std::unique_ptr<QIODevice> file = fs::openForReading(path);
            const QByteArray got = file->readAll();
            try {
                fs::raiseReadFailure(*file);
            } catch (const FileError&) {
                char byte;
                if (file->seek(0) && file->read(&byte, 1) != -1)
                    return QByteArray("a failed read read on");
                throw;
            }
            return got;
        };
        QElapsedTimer clock;
        clock.start();
        QString met = "read whole";
        try {
            read();
        } catch (const FileError& e) {
            met = QString::number(e.number()) + ' ' + e.detail();
            QCOMPARE(e.explained(), explained);
        }
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY2(met.startsWith(failure), qPrintable(met));

        if (fault != "QUORBIX_LATEFS_STOP_READ_AT") return;
        QCOMPARE(::kill(program, SIGCONT), 0);
        QTRY_COMPARE_WITH_TIMEOUT(stalls::workersRunning(), 0, 30000);
        QVERIFY(read() == content);
    }

    // A FUSE drive whose program died (an sshfs share whose program was
    // killed) answers every call at once: not connected. Each road on it
    // fails with 68, the drive not there, naming the drive (a copy from it
    // as a failure of its source): none takes it for a missing file, a
    // write protection or a fault of the other drive.
    void aDriveWhoseProgramDiedIsNotThere()
    {
        const QString store = c("store"), point = c("share");
        QDir().mkpath(store + "/sub");
        QDir().mkpath(point);
        QDir().mkpath(c("from"));
        put(store + "/a.txt", "on the share\n");
        put(c("from/x.txt"), "local\n");
        LateDrive share(store, point, 1 << 20);
        if (!share.mounted()) QSKIP(qPrintable(share.why()));
        // What a paste holds was opened while the program lived.
        const HeldPath shareFolder("C:\\share"), localFolder("C:\\from");
        fs::TargetFolder intoShare(shareFolder), intoLocal(localFolder);
        fs::SourceFolder fromShare(shareFolder), fromLocal(localFolder);
        QVERIFY(share.killProgram());

        const auto failure = [](const std::function<void()>& step) {
            try {
                step();
            } catch (const FileError& e) {
                if (e.number() != ErrDeviceUnavailable || e.cause() != FileCause::NotConnected)
                    return "other " + QString::number(e.number());
                return e.detail() + (e.onSource() ? " [source]" : "");
            }
            return QStringLiteral("done");
        };
        struct Road {
            const char* name;
            std::function<void()> step;
            bool source;
        };
        const std::vector<Road> roads = {
            {"pane reading", [&] { fs::folderNames(shareFolder.join("sub")); }, false},
            {"exists look", [] { fs::folderExists("C:\\share\\sub"); }, false},
            {"file read", [] { fs::readFile(plat::unheld("C:\\share\\a.txt")); }, false},
            {"file opened", [] { fs::FileReader(plat::unheld("C:\\share\\a.txt")); }, false},
            {"save", [] { fs::writeFileAtomic(HeldPath("C:\\share\\n.txt"), "n"); }, false},
            {"paste into it", [&] { fs::copyFile(fromLocal, "x.txt", intoShare, "x.txt"); }, false},
            {"paste into it, begun now",
             [&] { fs::copyFile(fromLocal, "x.txt", fs::TargetFolder(shareFolder), "x.txt"); },
             false},
            {"paste from it", [&] { fs::copyFile(fromShare, "a.txt", intoLocal, "a.txt"); }, true},
            {"paste from it, begun now",
             [&] { fs::copyFile(fs::SourceFolder(shareFolder), "a.txt", intoLocal, "a.txt"); },
             true},
            {"rename", [] { fs::rename(plat::unheld("C:\\share\\a.txt"), "C:\\share\\b.txt"); },
             false},
            {"new folder", [] { fs::makeFolder(plat::unheld("C:\\share\\new")); }, false},
            {"removed folder", [] { fs::removeFolder(plat::unheld("C:\\share\\sub")); }, false},
        };
        const QString told = "The drive at C:\\share is not connected: the program or server that "
                             "answers for it has gone (" +
                             QString::fromLocal8Bit(std::strerror(ENOTCONN)) +
                             "). Nothing on it can be reached until it is connected again; the "
                             "other drives go on.";
        for (const Road& road : roads)
            QCOMPARE(road.name + (": " + failure(road.step)),
                     road.name + (": " + told + (road.source ? " [source]" : "")));
        QString why;
        QVERIFY(!trash::moveToTrash(HeldPath("C:\\share\\a.txt"), &why));
        QCOMPARE(why, told);
        // Nothing came to the local drive; the share's store is as it was.
        QVERIFY(!QFile::exists(c("from/a.txt")));
        QCOMPARE(QDir(store).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 (QStringList{"a.txt", "sub"}));
    }

    // A FUSE drive of a disk (fuseblk, as NTFS and exFAT sticks are
    // mounted) is asked nothing either: it is known by what the system
    // recorded of its disk, else by its mount. With its program stopped,
    // the drive table is still read at once, and a stick mounted meanwhile
    // is a drive.
    void aStoppedDiskDriveHoldsNothingUp()
    {
        const QString losetup =
            QStandardPaths::findExecutable("losetup", {"/usr/sbin", "/sbin", "/usr/bin"});
        if (::geteuid() != 0 || losetup.isEmpty()) QSKIP("a disk is made only as the superuser");
        const QString image = c("disk.img");
        QFile img(image);
        QVERIFY(img.open(QIODevice::WriteOnly) && img.resize(1 << 20));
        img.close();
        QByteArray loop;
        if (runTool(losetup, {"-f", "--show", image}, &loop) != 0 || loop.isEmpty())
            QSKIP("no free loop device");
        const auto freeLoop = qScopeGuard([&] { runTool(losetup, {"-d", QString(loop)}); });
        const QString volumeFolder = d("volumes"), store = c("store");
        const QString point = volumeFolder + "/disk", stick = volumeFolder + "/stick";
        for (const QString& folder : {store, point, stick, c("empty"), c("records")})
            QDir().mkpath(folder);
        const QString log = c("requests.log");
        qputenv("QUORBIX_LATEFS_LOG", QFile::encodeName(log));
        LateDrive disk(store, point, 1 << 20, false, {"-o", "blkdev,fsname=" + loop});
        qunsetenv("QUORBIX_LATEFS_LOG");
        if (!disk.mounted()) QSKIP(qPrintable(disk.why()));
        QVERIFY(get("/proc/self/mountinfo").contains(" fuseblk " + loop));
        const auto restore = qScopeGuard([] {
            volumes::setUuidRecords({});
            drives::setVolumeFolders({"/media", "/run/media", "/mnt"});
        });
        QVERIFY(QFile::resize(log, 0));

        // No record of the disk: known by its mount. A record: by the disk.
        volumes::setUuidRecords(c("empty"));
        QVERIFY(volumes::atMountPoint(point).startsWith("mount:"));
        QVERIFY(QFile::link(QString(loop), c("records/0A1B2C3D-1111-2222-3333-444455556666")));
        volumes::setUuidRecords(c("records"));
        QCOMPARE(volumes::atMountPoint(point), QByteArray("uuid:0a1b2c3d111122223333444455556666"));
        QCOMPARE(get(log), QByteArray());

        const pid_t program = disk.program();
        QVERIFY(program > 0);
        QVERIFY(testsupport::stopProcess(program));
        const auto resume = qScopeGuard([program] { ::kill(program, SIGCONT); });
        QVERIFY(::mount("tmpfs", enc(stick).constData(), "tmpfs", 0, "size=1m") == 0);
        const auto unmountStick =
            qScopeGuard([&] { ::umount2(enc(stick).constData(), MNT_DETACH); });
        volumes::setUuidRecords(c("empty")); // all learnt anew
        drives::setVolumeFolders({volumeFolder});
        // A reading held up by the stopped drive would never end: it runs
        // beside the test, which gives it far longer than any reading takes.
        auto reading = std::async(std::launch::async, [] {
            drives::reload();
            return drives::table();
        });
        const bool answered =
            reading.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        ::kill(program, SIGCONT);
        QVERIFY2(answered, "the drive table waited for the stopped drive");
        QStringList roots;
        for (const DriveEntry& e : reading.get())
            roots.append(e.hostRoot);
        QVERIFY2(roots.contains(point) && roots.contains(stick), qPrintable(roots.join(' ')));
    }
};

QTEST_GUILESS_MAIN(TstFileOps)
#include "tst_fileops.moc"
