// What mount changes elsewhere cost the idle program, and how soon a stick
// shows in the drive lists while they go on. Run as root: the bench makes a
// mount namespace of its own (nothing it mounts is seen outside it), mounts
// many tmpfs volumes outside the volume folders (as containers, snaps and
// build sandboxes do) and an empty tmpfs over /mnt, then
//  1. starts the program (by default the quorbix built beside the bench) in
//     that namespace, lets it settle, and reads its processor time
//     (/proc/<pid>/stat, user and system) while nothing changes and while
//     another process mounts and unmounts a tmpfs outside the volume
//     folders `rate` times a second (two changes each time);
//  2. with those changes still going on, mounts a stick in /mnt `sticks`
//     times and times how long the drive list of this process (the
//     platform layer built with the bench) takes to offer it.
//   bench_mounts [program] [mounts] [rate] [seconds] [sticks]
#include "controls/filecontrols.h"
#include "platform/drives.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool mountTmpfs(const QByteArray& point)
{
    ::mkdir(point.constData(), 0755);
    return ::mount("tmpfs", point.constData(), "tmpfs", 0, "size=64k") == 0;
}

// Processor time of a process so far, in seconds (user and system).
double cpuOf(pid_t pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray line = f.readAll();
    // After the name in parentheses: state is field 3, utime 14, stime 15.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    const double ticks = double(::sysconf(_SC_CLK_TCK));
    return (fields[11].toLongLong() + fields[12].toLongLong()) / ticks;
}

// Another process that mounts and unmounts a tmpfs on `point` `rate` times
// a second until it is stopped.
pid_t startChurn(const QByteArray& point, int rate)
{
    ::mkdir(point.constData(), 0755);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    timespec next{};
    ::clock_gettime(CLOCK_MONOTONIC, &next);
    const long step = 1000000000L / std::max(rate, 1);
    for (;;) {
        if (::mount("tmpfs", point.constData(), "tmpfs", 0, "size=64k") == 0)
            ::umount(point.constData());
        next.tv_nsec += step;
        while (next.tv_nsec >= 1000000000L) {
            next.tv_nsec -= 1000000000L;
            ++next.tv_sec;
        }
        ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
}

void stop(pid_t pid)
{
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

void waitMs(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool offers(const ctl::DriveListBox& list, const QString& label)
{
    for (int i = 0; i < list.count(); ++i)
        if (list.itemText(i).endsWith("[" + label + "]")) return true;
    return false;
}

// Waits (serving events) until the list offers the label, or not; the
// time it took in milliseconds, -1 past the bound.
double untilOffered(const ctl::DriveListBox& list, const QString& label, bool offered,
                    const QElapsedTimer& since, int boundMs)
{
    QEventLoop loop;
    QTimer look;
    look.setInterval(1);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (offers(list, label) == offered || since.elapsed() > boundMs) loop.quit();
    });
    look.start();
    if (offers(list, label) != offered) loop.exec();
    return offers(list, label) == offered ? since.nsecsElapsed() / 1e6 : -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (::geteuid() != 0) {
        std::fprintf(stderr, "bench_mounts mounts volumes: run it as root\n");
        return 2;
    }
    // Before any thread starts: a mount namespace of its own, nothing in it
    // propagated to the machine's.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        std::fprintf(stderr, "no mount namespace of its own: %s\n", std::strerror(errno));
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString program = argc > 1 && argv[1][0]
                                ? QString::fromLocal8Bit(argv[1])
                                : QCoreApplication::applicationDirPath() + "/../quorbix";
    const int mountCount = argc > 2 ? std::atoi(argv[2]) : 2000;
    const int rate = argc > 3 ? std::atoi(argv[3]) : 100;
    const int secondsOfChurn = argc > 4 ? std::atoi(argv[4]) : 10;
    const int sticks = argc > 5 ? std::atoi(argv[5]) : 20;

    char scratchName[] = "/tmp/bench_mounts.XXXXXX";
    if (!::mkdtemp(scratchName)) return 2;
    const QByteArray scratch(scratchName);
    if (!mountTmpfs(scratch) || !mountTmpfs("/mnt")) {
        std::fprintf(stderr, "cannot mount a tmpfs: %s\n", std::strerror(errno));
        ::rmdir(scratch.constData());
        return 2;
    }
    ::mkdir(scratch + "/many", 0755);
    int made = 0;
    for (int i = 0; i < mountCount; ++i)
        made += mountTmpfs(scratch + "/many/" + QByteArray::number(i)) ? 1 : 0;
    const QString home = QString::fromLocal8Bit(scratch + "/home");
    QDir().mkpath(home + "/.local/share");
    QDir().mkpath(home + "/.config");
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + "/.local/share").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + "/.config").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home + "/.cache").toLocal8Bit());
    qputenv("QUORBIX_REGISTRY", (home + "/registry.sqlite3").toLocal8Bit());
    qunsetenv("QUORBIX_DRIVES");
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    table.open(QIODevice::ReadOnly);
    std::printf("mounts: %d tmpfs outside the volume folders, %lld lines in mountinfo\n", made,
                qlonglong(table.readAll().count('\n')));

    // 1. The program's processor time, idle and while mounts change elsewhere.
    const pid_t child = ::fork();
    if (child == 0) {
        const QByteArray path = program.toLocal8Bit();
        ::execl(path.constData(), path.constData(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    waitMs(4000); // it starts and settles
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) != 0) {
        std::fprintf(stderr, "%s did not stay up\n", qPrintable(program));
        return 2;
    }
    const double quiet = secondsOfChurn;
    double c0 = cpuOf(child);
    waitMs(int(quiet * 1000));
    const double idleCpu = cpuOf(child) - c0;
    const pid_t churn = startChurn(scratch + "/churn", rate);
    QElapsedTimer during;
    during.start();
    c0 = cpuOf(child);
    waitMs(secondsOfChurn * 1000);
    const double churnCpu = cpuOf(child) - c0;
    const double churnSeconds = during.nsecsElapsed() / 1e9;
    stop(child);
    std::printf("program: %s\n", qPrintable(program));
    std::printf(
        "idle, nothing changing:        %6.3f s of processor in %5.1f s = %5.1f %% of a core\n",
        idleCpu, quiet, 100 * idleCpu / quiet);
    std::printf(
        "idle, %3d mounts+unmounts/s:   %6.3f s of processor in %5.1f s = %5.1f %% of a core\n",
        rate, churnCpu, churnSeconds, 100 * churnCpu / churnSeconds);

    // 2. A stick in /mnt while the changes go on: how soon a list offers it.
    plat::drives::reload();
    ctl::DriveListBox list(nullptr, "Drive1");
    waitMs(500);
    QList<double> shown;
    int missed = 0;
    for (int i = 0; i < sticks; ++i) {
        const QString label = QStringLiteral("stick%1").arg(i);
        const QByteArray point = "/mnt/" + label.toLatin1();
        QElapsedTimer t;
        ::mkdir(point.constData(), 0755);
        t.start();
        if (!mountTmpfs(point)) break;
        const double ms = untilOffered(list, label, true, t, 5000);
        if (ms < 0)
            ++missed;
        else
            shown.append(ms);
        ::umount(point.constData());
        QElapsedTimer gone;
        gone.start();
        untilOffered(list, label, false, gone, 5000);
        waitMs(100 + 37 * (i % 7)); // sticks come at no fixed phase of the delay
    }
    stop(churn);
    std::sort(shown.begin(), shown.end());
    if (!shown.isEmpty())
        std::printf("a stick shows in a drive list after: median %.0f ms, longest %.0f ms "
                    "(%lld sticks, %d not within 5 s)\n",
                    shown[shown.size() / 2], shown.last(), qlonglong(shown.size()), missed);
    // The namespace and every mount in it end with the bench; the folder
    // they were in stays behind, empty, on the machine's own /tmp.
    ::umount2(scratch.constData(), MNT_DETACH);
    ::rmdir(scratch.constData());
    return 0;
}
