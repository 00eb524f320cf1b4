// A copy of a big file from a FUSE share to a local folder, as a paste
// makes it, beside cp(1) of the same file in the same run. The share is the
// tests' own FUSE drive (tests/latefs.c) over a folder on the local disk;
// the superuser only.
//   bench_sharecopy <quorbix_latefs> [MB] [runs]
#include "timing.h"

#include "platform/drives.h"
#include "platform/filesys.h"
#include "platform/heldpath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2 || ::geteuid() != 0) {
        std::fprintf(stderr, "usage (as root): %s <quorbix_latefs> [MB] [runs]\n", argv[0]);
        return 2;
    }
    const QString latefs = QString::fromLocal8Bit(argv[1]);
    const qint64 mb = argc > 2 ? QByteArray(argv[2]).toLongLong() : 500;
    const int runs = argc > 3 ? QByteArray(argv[3]).toInt() : 5;
    QTemporaryDir root;
    const QString base = root.path();
    for (const char* d : {"backing", "share", "out"})
        QDir().mkpath(base + "/" + d);
    {
        QFile f(base + "/backing/big.bin");
        f.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (qsizetype i = 0; i < block.size(); ++i)
            block[i] = char(i * 31 + i / 4096);
        for (qint64 i = 0; i < mb; ++i)
            f.write(block);
    }
    QProcess mount;
    mount.start(latefs, {base + "/backing", "100000000000", base + "/share"});
    if (!mount.waitForFinished(60000) || mount.exitCode() != 0) {
        std::fprintf(stderr, "the FUSE drive could not be mounted\n");
        return 1;
    }
    plat::drives::setTable({{QChar('C'), base, QString()}});
    std::vector<double> ours, cp;
    for (int r = 0; r < runs; ++r) {
        const QString target = base + "/out/ours.bin";
        ours.push_back(seconds(
            [] { plat::fs::copyFile(plat::HeldPath("C:\\share\\big.bin"), "C:\\out\\ours.bin"); }));
        QFile::remove(target);
        cp.push_back(seconds([&] {
            QProcess p;
            p.start("cp", {base + "/share/big.bin", base + "/out/cp.bin"});
            p.waitForFinished(-1);
        }));
        QFile::remove(base + "/out/cp.bin");
        std::printf("run %d: ours %.3f s, cp %.3f s\n", r + 1, ours.back(), cp.back());
    }
    std::printf("| copy %lld MB from the FUSE share | ours median %.3f s (%.0f MB/s) | cp median "
                "%.3f s (%.0f MB/s) |\n",
                mb, median(ours), mb / median(ours), median(cp), mb / median(cp));
    ::umount2(QFile::encodeName(base + "/share").constData(), MNT_DETACH);
    return 0;
}
