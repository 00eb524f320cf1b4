#include "platform/drives.h"
#include "platform/fileerror.h"
#include "platform/filesys.h"
#include "platform/safewrite.h"
#include "platform/stalls.h"
#include "platform/winpath.h"
#include "platform/writesupport.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <new>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace plat::fs {

using namespace detail;

namespace {

int g_failNextCopy = 0;

} // namespace

void failNextCopyWith(int number)
{
    g_failNextCopy = number;
}

namespace {

// Copies the open source into out from offset 0 and returns the length
// written. Into a fresh, empty file the holes of a sparse source stay
// holes, as cp keeps them: only the source's data is read and written.
// The kernel copies without a round trip through our buffers where it can;
// across file systems that refuse it we fall back to read/write. With
// `flush`, written chunks are sent on to the disk at once, so that the sync
// at the end has little left to wait for.
off_t copyData(int in, int out, const struct stat& sst, bool fresh, int injected, bool flush,
               const QString& src, const QString& dst)
{
    auto fail = [](int e, const QString& host, bool onSource = false) {
        // A drive whose program or server is gone is named as the side it is.
        if (driveGone(e)) throw stalls::notConnectedError(e, host, onSource);
        raise(errorNumberFor(e, host), errorText(e));
    };
    // On a worker (a drive that may stop answering, stalls.h) in steps of
    // 1 MiB, each a sign that the drive answers. There the kernel copies
    // only within one drive: a read and a write in one call could not tell
    // which of two drives stopped answering.
    const bool worker = stalls::detail::onWorker();
    const qint64 kChunk = worker ? qint64(1) << 20 : qint64(8) << 20;
    bool kernelCopy = !injected && (!worker || stalls::oneDrive(0, 1));
    bool first = true;
    off_t flushed = 0;
    QByteArray buf;
    // Copies from `from` up to `to` (to the end for a negative one) at the
    // same offsets; returns the offset it ended at.
    // A file that says how long it is is copied to that length, without a
    // last call to find its end; one that says nothing (as files of the
    // kernel's own file systems do) is read until it ends.
    const off_t known = sst.st_size > 0 ? sst.st_size : -1;
    auto range = [&](off_t from, off_t to) -> off_t {
        loff_t inOff = from, outOff = from;
        for (;;) {
            qint64 want = kChunk;
            if (to >= 0) {
                if (inOff >= to) break;
                want = qMin<qint64>(kChunk, to - inOff);
            }
            ssize_t n;
            if (kernelCopy) {
                const stalls::Touching both(-1);
                n = ::copy_file_range(in, &inOff, out, &outOff, size_t(want), 0);
                if (n < 0) {
                    if (errno == EINTR) continue;
                    // A drive gone: the reads and writes tell which one.
                    if (errno == EXDEV || errno == ENOSYS || errno == EINVAL ||
                        errno == EOPNOTSUPP || errno == EBADF || driveGone(errno)) {
                        kernelCopy = false; // nothing written yet by a refused call
                        continue;
                    }
                    fail(errno, dst);
                }
            } else {
                if (buf.isEmpty()) buf = QByteArray(1 << 20, Qt::Uninitialized);
                {
                    const stalls::Touching source(0);
                    n = ::pread(in, buf.data(), size_t(qMin<qint64>(want, buf.size())), inOff);
                }
                if (n < 0) {
                    if (errno == EINTR) continue;
                    fail(errno, src, true);
                }
                if (n > 0 && injected) {
                    // Leave part of the data in the temporary file, as a
                    // real failure half-way through would.
                    ::pwrite(out, buf.constData(), size_t((n + 1) / 2), outOff);
                    raise(injected, QStringLiteral("injected failure"));
                }
                for (ssize_t done = 0; done < n;) {
                    const stalls::Touching target(1);
                    const ssize_t w =
                        ::pwrite(out, buf.constData() + done, size_t(n - done), outOff + done);
                    if (w < 0) {
                        if (errno == EINTR) continue;
                        fail(errno, dst);
                    }
                    done += w;
                }
                inOff += n;
                outOff += n;
            }
            if (n == 0) break;
            stalls::answering();
            if (flush && outOff - flushed >= kChunk) {
                ::sync_file_range(out, flushed, outOff - flushed, SYNC_FILE_RANGE_WRITE);
                flushed = outOff;
            }
            if (first) step("partial");
            first = false;
        }
        return off_t(outOff);
    };

    // A file with fewer blocks than its length has holes: copy its data
    // only, and give the copy its length at the end.
    if (fresh && !injected && sst.st_size > 0 && sst.st_blocks * 512 < sst.st_size) {
        const off_t size = sst.st_size;
        off_t pos = 0;
        while (pos < size) {
            const off_t data = ::lseek(in, pos, SEEK_DATA);
            if (data < 0) {
                if (errno == ENXIO) break; // nothing but a hole up to the end
                range(pos, -1);            // no hole search here: copy the rest as it is
                pos = size;
                break;
            }
            off_t hole = ::lseek(in, data, SEEK_HOLE);
            if (hole < 0 || hole > size) hole = size;
            range(data, hole);
            pos = hole;
        }
        if (::ftruncate(out, size) != 0) fail(errno, dst);
        return size;
    }
    const off_t end = range(0, injected ? -1 : known);
    if (injected) {
        ::pwrite(out, "x", 1, end);
        raise(injected, QStringLiteral("injected failure"));
    }
    return end;
}

} // namespace

namespace {

// A copy's source, opened first: every check is made on what was opened,
// so that a name changed meanwhile (a link put in its place) cannot make
// us copy another file. A pipe without a writer cannot hold the open, and
// a device or a pipe is refused before anything is read.
struct Source {
    Fd fd;
    struct stat st {};
    QString host;
};

// With `in`, the source is the file `name` of that held folder.
Source openSource(const HeldPath& source, const QString& host, int inFolder = -1,
                  const QByteArray& name = {})
{
    const stalls::Touching on(0); // a copy's source is the step's first path
    Source s;
    s.host = host;
    const int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    s.fd.reset(inFolder >= 0 ? ::openat(inFolder, name.constData(), flags)
                             : openHeld(source, s.host, flags));
    if (!s.fd.valid()) {
        const int e = errno;
        struct stat st;
        if (e == ENXIO && ::stat(enc(s.host).constData(), &st) == 0 && S_ISSOCK(st.st_mode))
            raiseNotCopyable(source.path());
        raiseSourceErrno(e, s.host);
    }
    if (::fstat(s.fd.get(), &s.st) != 0) raiseErrno(errno, s.host);
    if (S_ISDIR(s.st.st_mode)) raise(ErrPathFileAccess, QStringLiteral("source is a folder"));
    if (!S_ISREG(s.st.st_mode)) raiseNotCopyable(source.path());
    ::fcntl(s.fd.get(), F_SETFL, 0); // back to blocking reads: only O_NONBLOCK was set
    return s;
}

// Copies the opened source to name in the held folder.
void copyInto(const Source& s, const Folder& folder, const QByteArray& name, int injected)
{
    // The target is the step's second path; copyData says when it reads.
    const stalls::Touching on(1);
    const int in = s.fd.get();
    const struct stat& sst = s.st;
    const Target dst = checkTarget(folder, name, NameOf::User, &sst);
    step("checked");

    const mode_t wanted = sst.st_mode & 0777;
    const struct timespec times[2] = {sst.st_atim, sst.st_mtim};
    writeTarget(
        dst, sst.st_size, creationMode(wanted),
        [&](int out) {
            copyData(in, out, sst, true, injected, dst.exists, s.host, dst.host);
            if (!dst.exists && (wanted & (S_IRUSR | S_IWUSR)) != (S_IRUSR | S_IWUSR))
                finishMode(out, wanted);
            ::futimens(out, times);
        },
        [&](int out) { return copyData(in, out, sst, false, injected, true, s.host, dst.host); },
        false,
        // After the last change of size, which sets the time of the change.
        [&](int out) { ::futimens(out, times); });
}

int takeInjected()
{
    const int injected = g_failNextCopy;
    g_failNextCopy = 0;
    return injected;
}

void copyTo(const HeldPath& source, const QString& target, int injected)
{
    // The target's folder is opened and held before the source, as a run
    // of copies holds it: whoever watches the source being opened and then
    // swaps the folder for a link to another one changes nothing, the copy
    // lands in the folder that was opened. A folder that cannot be opened
    // is told only once the source is known to be there, as before.
    QByteArray folder, name;
    splitHost(drives::toHost(target), &folder, &name);
    std::optional<Folder> in;
    std::exception_ptr folderFailure;
    try {
        const stalls::Touching on(1);
        in.emplace(openFolder(dec(folder)));
    } catch (const FileError&) {
        folderFailure = std::current_exception();
    }
    const Source s = openSource(source, source.host());
    step("opened");
    if (folderFailure) std::rethrow_exception(folderFailure);
    copyInto(s, *in, name, injected);
}

} // namespace

void copyFile(const HeldPath& source, const QString& target)
{
    const int injected = takeInjected();
    // On a drive that may stop answering, on a worker (stalls.h).
    stalls::run({hostOr(source), hostOr(target)},
                [source, target, injected] { copyTo(source, target, injected); });
}

namespace {

// One name in a folder, never a way out of it.
QByteArray singleName(const QString& name)
{
    const QByteArray bytes = drives::hostBytes(drives::nameToHost(name));
    if (bytes.isEmpty() || bytes.contains('/') || name.contains('\\') || bytes == "." ||
        bytes == "..")
        raise(ErrPathNotFound, QStringLiteral("not a single name: ") + name);
    return bytes;
}

} // namespace

void copyFile(const HeldPath& source, const TargetFolder& into, const QString& name)
{
    const int injected = takeInjected();
    const QByteArray single = singleName(name);
    // What the worker uses, it holds: the target folder stays open while
    // a step given up on still runs.
    const std::shared_ptr<const Folder> folder = into.shared();
    const QString host = hostOr(source);
    stalls::run({host, folder->host}, [source, host, folder, single, injected] {
        const Source s = openSource(source, host.isEmpty() ? source.host() : host);
        step("opened");
        {
            const stalls::Touching on(1);
            checkStillThere(*folder);
        }
        copyInto(s, *folder, single, injected);
    });
}

namespace {

// A source folder that cannot be opened is told as the copy of its first
// file would tell it: a fault of the source.
Folder openSourceFolder(const QString& host)
{
    try {
        return openFolder(host);
    } catch (const FileError& e) {
        const FileCause cause =
            e.cause() == FileCause::FolderMissing ? FileCause::Unspecified : e.cause();
        throw FileError(e.number(), e.detail(), cause, true);
    }
}

} // namespace

SourceFolder::SourceFolder(const HeldPath& folder) : m_held(folder)
{
    const QString host = folder.host();
    m_folder = std::make_shared<Folder>(stalls::run(host, [folder, host] {
        Folder f = openSourceFolder(host);
        folder.checkOpened(f.fd.get());
        return f;
    }));
}

SourceFolder::~SourceFolder() = default;

int SourceFolder::descriptor() const
{
    return m_folder->fd.get();
}

void copyFile(const SourceFolder& from, const QString& name, const TargetFolder& into,
              const QString& targetName)
{
    const int injected = takeInjected();
    const QByteArray sourceName = singleName(name), single = singleName(targetName);
    const HeldPath source = from.path().join(name);
    const QString sourceHost = hostOr(source);
    const std::shared_ptr<const Folder> in = from.m_folder, folder = into.shared();
    stalls::run({in->host, folder->host},
                [source, sourceHost, in, sourceName, folder, single, injected] {
                    const Source s = openSource(source, sourceHost, in->fd.get(), sourceName);
                    step("opened");
                    {
                        const stalls::Touching on(1);
                        checkStillThere(*folder);
                    }
                    copyInto(s, *folder, single, injected);
                });
}

RenameSeam::~RenameSeam() = default;

namespace {

// A name a file or folder takes for a moment on its way to a new spelling
// of its own name. Seen in the pane should a crash leave it there, and
// never one the sweep of our temporaries would take.
constexpr char kRenamePrefix[] = "quorbix-rename-";

RenameSeam g_systemNames;
RenameSeam* g_renameSeam = nullptr;

RenameSeam& names()
{
    return g_renameSeam ? *g_renameSeam : g_systemNames;
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

bool sameWithoutCase(const QByteArray& a, const QByteArray& b)
{
    return dec(a).compare(dec(b), Qt::CaseInsensitive) == 0;
}

bool sameFolder(const QByteArray& a, const QByteArray& b)
{
    if (a == b) return true;
    struct stat sa, sb;
    return ::stat(a.constData(), &sa) == 0 && ::stat(b.constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Whether the entry found under the new name d is the very file or folder
// s being renamed, found by another spelling. A file with other names is
// not: the new name may be one of them. Some volumes (FUSE drives) number
// an entry anew for each spelling of its name: there it is the entry
// being renamed only when the new name is the old one in other case, the
// folder lists no other entry that the new name could find, and what was
// found is in every respect the same.
bool isItself(const QByteArray& s, const RenameSeam::Entry& se, const QByteArray& d,
              const RenameSeam::Entry& de)
{
    if (s == d || (se.mode & S_IFMT) != (de.mode & S_IFMT)) return false;
    if (!S_ISDIR(se.mode) && se.links != 1) return false;
    if (!sameFolder(folderOf(s), folderOf(d))) return false;
    if (se.device == de.device && se.inode == de.inode) return true;
    const QByteArray oldName = nameOf(s), newName = nameOf(d);
    if (!sameWithoutCase(oldName, newName) || se.links != de.links || se.mode != de.mode ||
        se.size != de.size || se.modified != de.modified)
        return false;
    QList<QByteArray> listed;
    if (!names().list(folderOf(d), &listed)) return false;
    for (const QByteArray& name : listed)
        if (name != oldName && sameWithoutCase(name, newName)) return false;
    return listed.contains(oldName);
}

// Gives s the new spelling d of its own name. A volume that compares names
// without case usually changes it in the rename; to some systems a rename
// onto the very same file is nothing, and the entry then goes to a free
// name and from there to the new one, back to its old one should the new
// one be taken meanwhile.
void respell(const QByteArray& s, const QByteArray& d, const QString& dst)
{
    RenameSeam& n = names();
    int e = n.move(s, d, false);
    QList<QByteArray> listed;
    // A folder that cannot be read cannot say otherwise.
    if (e == 0 && (!n.list(folderOf(d), &listed) || listed.contains(nameOf(d)))) return;
    if (e != 0 && e != EEXIST && e != ENOTEMPTY) raiseErrno(e, dst);
    QByteArray between;
    for (int attempt = 0; attempt < 100; ++attempt) {
        between = folderOf(s) + '/' + kRenamePrefix + randomPart();
        e = n.move(s, between, true);
        if (e != EEXIST) break;
    }
    if (e != 0) raiseErrno(e, dst);
    e = n.move(between, d, true);
    if (e == 0) return;
    if (n.move(between, s, true) == 0) raiseErrno(e, dst);
    // On such a volume a new entry of the new name takes the old one too.
    throw FileError::withMessage(errorNumberFor(e, dst), errorText(e),
                                 shownHost(s) +
                                     QStringLiteral(" could not take its new name, nor its old one "
                                                    "back; it is now named ") +
                                     shownHost(between) + '.');
}

} // namespace

int RenameSeam::lookUp(const QByteArray& path, Entry* entry)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0) return errno;
    entry->device = st.st_dev;
    entry->inode = st.st_ino;
    entry->links = st.st_nlink;
    entry->mode = st.st_mode;
    entry->size = st.st_size;
    entry->modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return 0;
}

int RenameSeam::move(const QByteArray& from, const QByteArray& to, bool noReplace)
{
    if (noReplace) return moveToFree(AT_FDCWD, from.constData(), AT_FDCWD, to.constData());
    return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

bool RenameSeam::list(const QByteArray& folder, QList<QByteArray>* names)
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir) return false;
    while (const dirent* ent = ::readdir(dir))
        names->append(QByteArray(ent->d_name));
    ::closedir(dir);
    return true;
}

void setRenameSeam(RenameSeam* seam)
{
    g_renameSeam = seam;
}

static void renameNow(const HeldPath& from, const QString& to)
{
    const QString src = from.host();
    const QString dst = drives::toHost(to);
    QByteArray s = enc(src), d = enc(dst);
    // A held name is renamed through the folder that was checked: its
    // descriptor stands in for the folder's path, for the new name too
    // when it goes into the same folder.
    std::optional<Folder> in;
    std::optional<Folder> into;
    if (!from.volume().isEmpty()) {
        QByteArray name;
        try {
            in.emplace(openHeldParent(from, &name));
        } catch (const FileError& e) {
            if (e.number() != ErrPathNotFound) throw;
            raise(ErrFileNotFound, errorText(ENOENT)); // the name's folder is gone
        }
        const QByteArray through = "/proc/self/fd/" + QByteArray::number(in->fd.get());
        if (folderOf(d) == folderOf(s)) {
            d = through + '/' + nameOf(d);
        } else {
            // Another folder: a rename never leaves its volume, so the new
            // name's folder is held on the same one and checked as opened.
            QByteArray newName;
            into.emplace(openHeldParent(HeldPath(to, from.volume()), &newName));
            d = "/proc/self/fd/" + QByteArray::number(into->fd.get()) + '/' + newName;
        }
        s = through + '/' + name;
    }
    RenameSeam& n = names();

    RenameSeam::Entry se, de;
    if (const int e = n.lookUp(s, &se)) raiseErrno(e, src);
    if (n.lookUp(d, &de) == 0) {
        if (!isItself(s, se, d, de)) raise(ErrFileExists, errorText(EEXIST));
        return respell(s, d, dst);
    }
    if (const int e = n.move(s, d, true)) {
        if (e == ENOENT) // the source was there a moment ago: the target's folder is missing
            raise(ErrPathNotFound, errorText(e));
        raiseErrno(e, dst);
    }
}

void rename(const HeldPath& from, const QString& to)
{
    // On a drive that may stop answering, on a worker (stalls.h).
    stalls::run({hostOr(from), hostOr(to)}, [from, to] { renameNow(from, to); });
}

static void makeHeldFolderNow(const HeldPath& path)
{
    const QString host = path.host();
    if (path.volume().isEmpty()) {
        // A path the user typed: made where it leads now.
        if (::mkdir(enc(host).constData(), 0777) != 0) raiseErrno(errno, host);
        return;
    }
    QByteArray name;
    const Folder in = openHeldParent(path, &name);
    if (name.isEmpty() || ::mkdirat(in.fd.get(), name.constData(), 0777) != 0)
        raiseErrno(name.isEmpty() ? EEXIST : errno, host);
}

void makeFolder(const HeldPath& path)
{
    stalls::run(hostOr(path), [path] { makeHeldFolderNow(path); });
}

static void removeFolderNow(const HeldPath& path)
{
    if (!path.volume().isEmpty()) drives::followMounts();
    const QString norm = drives::normalize(path.path());
    // A drive root is the folder the drive stands for; it is never removed.
    if (winpath::isRoot(norm))
        raise(ErrPathFileAccess, QStringLiteral("a drive root cannot be removed"));
    const QString host = drives::toHost(norm);
    // A pane opened through a link shows the link's path: the link is not
    // the folder, and removing it would leave the folder where it was.
    struct stat st;
    if (::lstat(enc(host).constData(), &st) == 0 && S_ISLNK(st.st_mode))
        raise(ErrPathFileAccess, QStringLiteral("a link to a folder"), FileCause::LinkToFolder);
    // A held folder is checked on itself, then removed from the folder
    // that holds it while its name there still leads to what was checked.
    int removed = 0;
    if (path.volume().isEmpty()) {
        removed = ::rmdir(enc(host).constData());
    } else {
        QByteArray folder, name;
        splitHost(host, &folder, &name);
        const Fd self(openHeld(path, host, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, true));
        const Fd parent(::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat own {
        }, there{};
        if (!self.valid() || !parent.valid()) {
            removed = -1;
        } else if (::fstat(self.get(), &own) != 0 ||
                   ::fstatat(parent.get(), name.constData(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
                   own.st_dev != there.st_dev || own.st_ino != there.st_ino) {
            errno = ENOENT; // another folder has the name by now
            removed = -1;
        } else {
            removed = ::unlinkat(parent.get(), name.constData(), AT_REMOVEDIR);
        }
    }
    if (removed != 0) {
        const int e = errno;
        switch (e) {
        case ENOENT:
        case ENOTDIR:
            raise(ErrPathNotFound, errorText(e), FileCause::FolderMissing);
        case ENOTEMPTY:
        case EEXIST: // some file systems report a non-empty folder so
            raise(ErrPathFileAccess, errorText(e));
        default:
            raiseErrno(e, host);
        }
    }
}

void removeFolder(const HeldPath& path)
{
    stalls::run(hostOr(path), [path] { removeFolderNow(path); });
}

static void removeFileNow(const QString& winPath)
{
    const QString host = drives::toHost(winPath);
    if (::unlink(enc(host).constData()) != 0) raiseErrno(errno, host);
}

void removeFile(const QString& winPath)
{
    stalls::run(hostOr(winPath), [winPath] { removeFileNow(winPath); });
}

namespace {

// A file opened for reading, and its look when it was opened.
struct Opened {
    Fd fd;
    struct stat st {};
};

// The file a path names, opened and checked to be a plain file.
Opened openPlainFile(const HeldPath& path, const QString& host)
{
    // Non-blocking until it is known to be a file: the open of a named
    // pipe with no writer would wait for one for good.
    Opened o;
    o.fd.reset(openHeld(path, host, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!o.fd.valid()) raiseOpenErrno(errno, host);
    if (::fstat(o.fd.get(), &o.st) != 0) raiseErrno(errno, host);
    // A device or a pipe never ends, or ends when someone else says so.
    if (!S_ISREG(o.st.st_mode)) raiseExplained(ErrPathFileAccess, notAFileText(o.st.st_mode));
    ::fcntl(o.fd.get(), F_SETFL, ::fcntl(o.fd.get(), F_GETFL) & ~O_NONBLOCK);
    return o;
}

// A descriptor of a file on a drive that may stop answering, shared by its
// reader and the workers that read for it (stalls.h), so that a read given
// up on never reaches a number the reader closed and the system gave
// again. The last to let it go closes it on a thread of its own: a close
// asks the drive (FUSE's flush, a network drive's close), which would hold
// the window's thread for good where the drive stopped answering. Nothing
// waits for that close: a file only read has nothing left to tell.
std::shared_ptr<const Fd> sharedAside(Fd fd)
{
    return std::shared_ptr<const Fd>(new Fd(std::move(fd)), [](const Fd* held) {
        Fd last(const_cast<Fd*>(held)->release());
        delete held;
        try {
            std::thread([fd = std::move(last)]() mutable { fd.reset(); }).detach();
        } catch (const std::system_error&) {
            // No thread to be had: closed here, as before.
        }
    });
}

// The most of a file one worker reads (stalls.h): a big file is a thread
// per MiB, not one per small read of its reader.
constexpr qsizetype kBlock = qsizetype(1) << 20;
// The steps of a worker's read, each told as an answer: a slow link still
// answers each within the deadline.
constexpr qsizetype kStep = qsizetype(64) << 10;

// Up to `bytes` bytes of the file from offset `at`, fewer only where it
// ends. Where the file's drive may stop answering, read on a worker
// through a descriptor of the reader's that the worker holds too, into
// memory of the worker's own, handed over once read: a read given up on
// writes nowhere the caller still uses, and never reaches a descriptor
// number that was closed and given again.
QByteArray readBlock(const std::shared_ptr<const Fd>& fd, const QString& host, qint64 at,
                     qsizetype bytes)
{
    return stalls::run(host, [fd, host, at, bytes] {
        QByteArray out(bytes, Qt::Uninitialized);
        qsizetype got = 0;
        while (got < bytes) {
            const size_t step = size_t(std::min(bytes - got, kStep));
            const ssize_t n = ::pread(fd->get(), out.data() + got, step, off_t(at + got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) raiseErrno(errno, host);
            if (n == 0) break;
            got += qsizetype(n);
            stalls::answering();
        }
        out.truncate(got);
        return out;
    });
}

// A read of a file for Qt's readers that failed: kept, so that every later
// read fails too, and raised by raiseReadFailure. Qt's readers know no
// FileError, and the windows show only an explained one by its cause.
class ReadFailure {
  public:
    virtual ~ReadFailure() = default;
    const std::optional<FileError>& failure() const { return m_failure; }

  protected:
    // Keeps the failure; what the device's errorString says of it.
    QString fail(const FileError& e)
    {
        if (e.explained())
            m_failure = e;
        else
            m_failure =
                FileError(e.number(), QStringLiteral("reading it failed (%1)").arg(e.detail()),
                          e.cause(), true, true);
        return m_failure->detail();
    }

    std::optional<FileError> m_failure;
};

// A local file, read as Qt reads one; a failed read stays failed, where
// QFile forgets it at its next read.
class LocalFile final : public QFile, public ReadFailure {
  protected:
    qint64 readData(char* data, qint64 maxlen) override
    {
        if (m_failure) return -1;
        const qint64 n = QFile::readData(data, maxlen);
        if (n < 0) setErrorString(fail(plat::FileError(ErrDeviceIO, errorString())));
        return n;
    }
};

// A file of a drive that may stop answering, read as its reader asks for
// it: each block on a worker (readBlock), the last two blocks held, so a
// reader that goes back a little or turns between two places of the file
// (an archive's entries and its directory at the end) asks the drive
// nothing again. A block that follows the one before on from it is twice
// its size, up to kBlock: a reader going through the file takes large
// blocks, one that jumps about small ones.
class DriveFile final : public QIODevice, public ReadFailure {
  public:
    DriveFile(std::shared_ptr<const Fd> fd, const QString& host, qint64 size)
        : m_fd(std::move(fd)), m_host(host), m_size(size)
    {
        // QIODevice's own buffer would hold the bytes a third time.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    // As it was when opened: asking again would ask the drive.
    qint64 size() const override { return m_size; }
    bool seek(qint64 pos) override
    {
        if (!QIODevice::seek(pos)) return false;
        m_pos = pos;
        return true;
    }

  protected:
    qint64 readData(char* data, qint64 maxlen) override
    {
        if (m_failure) return -1;
        // Qt's readers call no code of ours that could take a FileError:
        // it is kept, and the read fails.
        qint64 done = 0;
        try {
            while (done < maxlen) {
                const Block* b = blockAt(m_pos, maxlen - done);
                if (!b) break; // the end of the file
                const qint64 from = m_pos - b->at;
                const qint64 n = std::min<qint64>(b->bytes.size() - from, maxlen - done);
                std::memcpy(data + done, b->bytes.constData() + from, size_t(n));
                done += n;
                m_pos += n;
            }
        } catch (const FileError& e) {
            setErrorString(fail(e));
            return -1;
        } catch (const std::bad_alloc&) {
            setErrorString(fail(FileError(ErrOutOfMemory,
                                          QStringLiteral("there is not enough memory to read it"),
                                          FileCause::Unspecified, true, true)));
            return -1;
        }
        return done;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    struct Block {
        qint64 at = 0;
        QByteArray bytes;
    };

    // The block that holds pos, read when none held does; nullptr where the
    // file ends before pos.
    const Block* blockAt(qint64 pos, qint64 wanted)
    {
        for (Block& b : m_blocks)
            if (pos >= b.at && pos < b.at + b.bytes.size()) return &b;
        const Block& last = m_blocks[m_last];
        const bool onward = !last.bytes.isEmpty() && pos == last.at + last.bytes.size();
        m_step = onward ? std::min(m_step * 2, kBlock) : kFirstBlock;
        const qsizetype bytes = qsizetype(std::clamp<qint64>(wanted, m_step, kBlock));
        // Held in the older block's place only once read: a read that
        // fails leaves what is held as it was.
        QByteArray got = readBlock(m_fd, m_host, pos, bytes);
        if (got.isEmpty()) return nullptr;
        m_last = 1 - m_last;
        m_blocks[m_last] = Block{pos, std::move(got)};
        return &m_blocks[m_last];
    }

    static constexpr qsizetype kFirstBlock = qsizetype(64) << 10;
    std::shared_ptr<const Fd> m_fd;
    QString m_host;
    qint64 m_size;
    qint64 m_pos = 0;
    Block m_blocks[2];
    int m_last = 0; // the block read last
    qsizetype m_step = kFirstBlock;
};

} // namespace

std::unique_ptr<QIODevice> openForReading(const HeldPath& path)
{
    const QString host = path.host();
    Opened opened = stalls::run(host, [path, host] { return openPlainFile(path, host); });
    if (stalls::driveOf(host))
        return std::make_unique<DriveFile>(sharedAside(std::move(opened.fd)), host,
                                           qint64(opened.st.st_size));
    auto file = std::make_unique<LocalFile>();
    const int raw = opened.fd.release();
    if (!file->open(raw, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(raw);
        raise(ErrPathFileAccess, file->errorString());
    }
    return file;
}

void raiseReadFailure(const QIODevice& file)
{
    const auto* read = dynamic_cast<const ReadFailure*>(&file);
    if (read && read->failure()) throw *read->failure();
}

FileReader::FileReader(const HeldPath& path, qint64 limit) : m_host(path.host()), m_limit(limit)
{
    const QString host = m_host;
    Opened opened = stalls::run(host, [path, host] { return openPlainFile(path, host); });
    if (stalls::driveOf(host))
        m_worker = sharedAside(std::move(opened.fd));
    else
        m_fd = opened.fd.release();
    struct Guard {
        int* fd;
        ~Guard()
        {
            if (fd && *fd >= 0) ::close(*fd);
        }
    } guard{&m_fd}; // a constructor that throws runs no destructor
    m_size = opened.st.st_size;
    // Told from the size alone, before a byte is read: a large sparse file
    // would take minutes to read only to be refused.
    if (m_limit >= 0 && m_size > m_limit)
        raiseExplained(ErrOutOfMemory, QStringLiteral("the file is %1, more than the %2 that "
                                                      "can be held in memory here")
                                           .arg(sizeText(m_size), sizeText(m_limit)));
    guard.fd = nullptr;
}

FileReader::~FileReader()
{
    if (m_fd >= 0) ::close(m_fd);
}

qsizetype FileReader::read(char* into, qsizetype max)
{
    qsizetype n = 0;
    if (m_worker) {
        // A block at a time from the worker, handed out as the caller asks.
        if (m_taken == m_block.size() && max > 0) {
            m_block = readBlock(m_worker, m_host, m_next, kBlock);
            m_next += m_block.size();
            m_taken = 0;
        }
        n = std::min(max, m_block.size() - m_taken);
    } else {
        for (;;) {
            const ssize_t got = ::read(m_fd, into, size_t(max));
            if (got >= 0) {
                n = qsizetype(got);
                break;
            }
            if (errno != EINTR) raiseErrno(errno, m_host);
        }
    }
    // A file that grows while it is read is held to the same limit.
    if (m_limit >= 0 && m_done + n > m_limit)
        raiseExplained(ErrOutOfMemory, QStringLiteral("the file is over %1, more than the %1 "
                                                      "that can be held in memory here")
                                           .arg(sizeText(m_limit)));
    if (m_worker && n > 0) {
        std::memcpy(into, m_block.constData() + m_taken, size_t(n));
        m_taken += n;
    }
    m_done += n;
    return n;
}

void FileReader::rewind()
{
    if (m_worker) {
        m_block.clear();
        m_taken = 0;
        m_next = 0;
    } else if (::lseek(m_fd, 0, SEEK_SET) != 0) {
        raiseErrno(errno, m_host);
    }
    m_done = 0;
}

void FileReader::raiseOutOfMemory() const
{
    raiseExplained(
        ErrOutOfMemory,
        QStringLiteral("there is not enough memory to read the file (%1)").arg(sizeText(m_size)));
}

MemoryFill::MemoryFill(void* start, qint64 bytes)
{
    const qintptr page = qintptr(::sysconf(_SC_PAGESIZE));
    const qintptr from = (qintptr(start) + page - 1) / page * page;
    const qintptr to = (qintptr(start) + qintptr(bytes)) / page * page;
    constexpr qintptr kWorthIt = qintptr(8) << 20; // below this the threads cost more
    if (to - from < kWorthIt) return;
    // A system without large pages ignores the advice.
    ::madvise(reinterpret_cast<void*>(from), size_t(to - from), MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    // The writer works from the block's start: the helpers take the steps
    // in turn from there, so the pages handed out run ahead of it at the
    // pace of all of them. Handing a page out keeps whatever it holds, so a
    // page the writer got to first is left as it is. Where the system
    // cannot do this, or no thread can be had, the writer takes each page
    // itself as before.
    const int helpers = int(std::clamp<unsigned>(std::thread::hardware_concurrency(), 2, 5)) - 1;
    // A thread's start maps its stack, which waits for every hand-out in
    // progress: the helpers wait until all of them are there, or the
    // writer would wait for the first ones' steps before it starts.
    for (int k = 0; k < helpers; ++k) {
        try {
            m_helpers.emplace_back([this, from, to, k, helpers] {
                m_go.wait(false, std::memory_order_acquire);
                constexpr qintptr kStep = qintptr(4) << 20;
                for (qintptr at = from + kStep * k;
                     at < to && !m_stop.load(std::memory_order_relaxed); at += kStep * helpers)
                    if (::madvise(reinterpret_cast<void*>(at), size_t(std::min(kStep, to - at)),
                                  MADV_POPULATE_WRITE) != 0)
                        return;
            });
        } catch (const std::system_error&) {
            break;
        }
    }
    m_go.store(true, std::memory_order_release);
    m_go.notify_all();
#endif
}

void MemoryFill::finish()
{
    m_stop = true;
    m_go.store(true, std::memory_order_release);
    m_go.notify_all();
    for (std::thread& t : m_helpers)
        t.join();
    m_helpers.clear();
}

QByteArray readFile(const HeldPath& path, qint64 limit)
{
    FileReader file(path, limit);
    QByteArray data;
    try {
        if (file.size() > 0) data.reserve(qsizetype(file.size())); // one allocation for a big file
        QByteArray buf(1 << 16, Qt::Uninitialized);
        while (const qsizetype n = file.read(buf.data(), buf.size()))
            data.append(buf.constData(), n);
    } catch (const std::bad_alloc&) {
        file.raiseOutOfMemory();
    }
    return data;
}

} // namespace plat::fs
