#include "platform/volumes.h"

#include "platform/drives.h"
#include "platform/fileerror.h"
#include "platform/mounts.h"
#include "platform/stalls.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace plat::volumes {

namespace {

// Declared here: the build's kernel headers may predate these requests.
struct FsUuid {
    unsigned char len;
    unsigned char uuid[16];
};
constexpr unsigned long kGetFsUuid = _IOR(0x15, 0, FsUuid);
constexpr unsigned kStatxMountId = 0x1000U;       // STATX_MNT_ID
constexpr unsigned kStatxMountIdUnique = 0x4000U; // STATX_MNT_ID_UNIQUE
constexpr long kNtfsMagic = 0x5346544E;           // the kernel's ntfs3 (and ntfs)
// Nothing is asked of a file system to learn where a path is: a network
// drive whose server is gone answers from what the kernel has, and an
// automount point is not mounted by the look.
constexpr int kNoAsking = AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC;

struct State {
    std::function<QByteArray(const QString&)> source; // tests
    QString uuidRecords = QStringLiteral("/dev/disk/by-uuid");
    quint64 epoch = 0;
    unsigned statxKeep = ~0U; // tests: what statx tells, as an older kernel
};

State& state()
{
    static State s;
    return s;
}

// statx as the kernel answers it, or (tests) as an older kernel would: one
// without unique mount numbers answers any request with the number it has.
int askStatx(int dirfd, const char* path, int flags, unsigned mask, struct statx* sx)
{
    const unsigned keep = state().statxKeep;
    unsigned ask = mask & keep;
    if ((mask & kStatxMountIdUnique) && !(keep & kStatxMountIdUnique)) ask |= kStatxMountId & keep;
    const int got = ::statx(dirfd, path, flags, ask, sx);
    if (got == 0) sx->stx_mask &= keep;
    return got;
}

// The mount numbers seen in the table the program reads (the system's, or
// the tests'), and how many times each came into it, for the program's
// life: on a kernel without unique mount numbers, a number that left the
// table and came back is another mount, though its device may be the same.
struct Appearances {
    QSet<quint64> present;
    QHash<quint64, quint32> times;
};

Appearances& appearances()
{
    static Appearances a;
    return a;
}

void noteMounts(const QByteArray& table)
{
    Appearances& a = appearances();
    QSet<quint64> now;
    for (const quint64 id : mounts::mountIds(table)) {
        if (!a.present.contains(id) && !now.contains(id)) ++a.times[id];
        now.insert(id);
    }
    a.present = std::move(now);
}

// What was learnt of the system's mounts while the mount table stood as it
// is: every change of it (also one that leaves its text as it was) makes
// all of it be learnt again, so a mount number or a device number given to
// another stick never carries the first one's identity.
struct Learnt {
    quint64 generation = ~quint64(0);
    std::optional<QByteArray> table;
    QHash<quint64, QByteArray> byMount;                 // mount number -> identity
    std::optional<QHash<quint64, QByteArray>> byDevice; // udev's records
};

Learnt& learnt()
{
    static Learnt l;
    const quint64 now = mounts::generation();
    if (l.generation != now) {
        l = Learnt{};
        l.generation = now;
        // Every table the program reads is counted, whether or not a step
        // then looks into it: a mount that came and went between two looks
        // is seen only by the watch's reading.
        const QByteArray text = mounts::tableText();
        noteMounts(text);
        if (!mounts::fromSeam()) l.table = text;
    }
    return l;
}

QByteArray bytesOf(const QString& host)
{
    try {
        return drives::hostBytes(host);
    } catch (const FileError&) {
        return {}; // a NUL or a lone surrogate: no path the system knows
    }
}

// The number of the mount a descriptor, or a host path, is on, asking
// nothing of its file system; none when the system does not tell it.
std::optional<quint64> mountNumber(int fd)
{
    struct statx sx {};
    if (askStatx(fd, "", AT_EMPTY_PATH | kNoAsking, kStatxMountId, &sx) != 0 ||
        !(sx.stx_mask & kStatxMountId))
        return std::nullopt;
    return sx.stx_mnt_id;
}

std::optional<quint64> mountNumber(const QString& host)
{
    struct statx sx {};
    const QByteArray bytes = bytesOf(host);
    if (bytes.isEmpty() ||
        askStatx(AT_FDCWD, bytes.constData(), kNoAsking, kStatxMountId, &sx) != 0 ||
        !(sx.stx_mask & kStatxMountId))
        return std::nullopt;
    return sx.stx_mnt_id;
}

// udev's records: block device -> "uuid:" and the UUID, as hex digits
// without dashes, which is how the kernel's own answer reads as well.
QHash<quint64, QByteArray> readUuidRecords(const QString& folder)
{
    QHash<quint64, QByteArray> out;
    const QByteArray path = bytesOf(folder);
    DIR* dir = path.isEmpty() ? nullptr : ::opendir(path.constData());
    if (!dir) return out;
    while (const dirent* ent = ::readdir(dir)) {
        if (ent->d_name[0] == '.') continue;
        struct stat st {};
        // The link leads into /dev: nothing on any drive is asked.
        if (::fstatat(::dirfd(dir), ent->d_name, &st, 0) != 0 || !S_ISBLK(st.st_mode)) continue;
        QByteArray uuid = QByteArray(ent->d_name).toLower();
        uuid.replace('-', QByteArray());
        out.insert(quint64(st.st_rdev), "uuid:" + uuid);
    }
    ::closedir(dir);
    return out;
}

// The identity a kernel file system on a block device tells of itself, on
// a descriptor of a folder of that very mount.
QByteArray askFileSystem(int fd)
{
    FsUuid u{};
    u.len = sizeof u.uuid;
    struct statfs sf {};
    __u32 serial = 0;
    const bool stated = ::fstatfs(fd, &sf) == 0;
    // Some file systems answer with a UUID of zeros: that tells nothing.
    const auto told = [&] {
        return u.len > 0 && u.len <= sizeof u.uuid &&
               std::any_of(u.uuid, u.uuid + u.len, [](unsigned char b) { return b != 0; });
    };
    if (::ioctl(fd, kGetFsUuid, &u) == 0 && told())
        return "uuid:" + QByteArray(reinterpret_cast<const char*>(u.uuid), u.len).toHex();
    if (stated && sf.f_type == MSDOS_SUPER_MAGIC &&
        ::ioctl(fd, FAT_IOCTL_GET_VOLUME_ID, &serial) == 0)
        return "uuid:" + QByteArray::number(serial, 16).rightJustified(8, '0');
    if (stated && (sf.f_type == EXT4_SUPER_MAGIC || sf.f_type == kNtfsMagic)) {
        // These make the fsid from the file system's UUID or serial, not
        // from the device it happens to sit on.
        unsigned v[2];
        static_assert(sizeof v == sizeof sf.f_fsid);
        std::memcpy(v, &sf.f_fsid, sizeof v);
        if (v[0] != 0 || v[1] != 0)
            return "fsid:" + QByteArray::number(qlonglong(sf.f_type), 16) + ':' +
                   QByteArray::number(v[0], 16) + ':' + QByteArray::number(v[1], 16);
    }
    return {};
}

// A descriptor of a folder of mount m that can be asked: the step's own
// (reopened, since it may be a path-only one) or its mount point's, only
// while that shows this very mount.
int openToAsk(const mounts::Mount& m, int stepFd)
{
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;
    int fd = stepFd >= 0 ? ::openat(stepFd, ".", flags) : -1;
    if (fd < 0) {
        const QByteArray point = bytesOf(m.point);
        fd = point.isEmpty() ? -1 : ::open(point.constData(), flags);
    }
    if (fd < 0) return -1;
    if (mountNumber(fd) != m.id) {
        ::close(fd); // another mount hides this one at its point
        return -1;
    }
    return fd;
}

QByteArray fileSystemIdentity(Learnt& l, const mounts::Mount& m, int stepFd)
{
    if (!l.byDevice) l.byDevice = readUuidRecords(state().uuidRecords);
    // The device the mount was made from, as udev recorded it: what a FUSE
    // driver of a disk (fuseblk) or btrfs (whose folders report devices
    // of their own) is known by.
    if (m.source.startsWith(QLatin1String("/dev/"))) {
        struct stat st {};
        const QByteArray source = bytesOf(m.source);
        if (!source.isEmpty() && ::stat(source.constData(), &st) == 0 && S_ISBLK(st.st_mode)) {
            const auto it = l.byDevice->constFind(quint64(st.st_rdev));
            if (it != l.byDevice->cend()) return *it;
        }
    }
    const auto own = l.byDevice->constFind(quint64(makedev(m.major, m.minor)));
    if (own != l.byDevice->cend()) return *own;
    // No record: only a kernel file system on a block device is asked.
    // A FUSE one answers from a program of its own, which may hang, and a
    // cluster one (GFS2, OCFS2) waits on its lock manager's network as a
    // network drive does (the one list, stalls.h); network and memory ones
    // have no identity to ask.
    if (m.major == 0 || stalls::kindMayStall(m.type)) return {};
    const int fd = openToAsk(m, stepFd);
    if (fd < 0) return {};
    const QByteArray id = askFileSystem(fd);
    ::close(fd);
    return id;
}

// A drive whose files are on a network or come from a FUSE program: one
// that may stop answering (the one list, stalls.h), but for a disk's FUSE
// driver (fuseblk), which is a disk's.
bool fuseOrNetwork(const QByteArray& type)
{
    return type != "fuseblk" && stalls::kindMayStall(type);
}

// A drive in memory: nothing on it outlives its mount.
bool inMemory(const QByteArray& type)
{
    return type == "tmpfs" || type == "ramfs" || type == "hugetlbfs";
}

// Whether a mount's source names a share: a host and a folder of it
// ("server:/export", "user@host:path", "remote:path", "[fe80::1]:/export",
// "//server/share"). A bare word ("none", "tmpfs", a FUSE program's name),
// an empty source or a path of this machine (a program's, or a folder
// whose files the program may show otherwise each time) names none.
bool namesAShare(const QString& source)
{
    if (source.startsWith(QLatin1String("//"))) return source.indexOf('/', 2) > 2;
    const qsizetype colon =
        source.startsWith('[') ? source.indexOf(QLatin1String("]:")) + 1 : source.indexOf(':');
    return colon > 0 && !source.left(colon).contains('/');
}

// The folder of the file system a mount shows, as part of its identity:
// a bind mount of a subfolder, or another btrfs subvolume, shows other
// files than the whole.
QByteArray withRoot(const QByteArray& fileSystem, const QString& root)
{
    if (fileSystem.isEmpty() || root == QLatin1String("/")) return fileSystem;
    return fileSystem + '@' + root.toUtf8();
}

// The top folder of a memory drive mounted as `m`, as the kernel hands it
// out to name it (a tmpfs gives each new folder a random generation): a
// drive mounted again at the same number and device has another. Empty
// where the file system names none (ramfs) or the point shows another
// mount. Only memory is asked: nothing waits on a program or a server.
QByteArray topFolderName(const mounts::Mount& m)
{
    const QByteArray point = bytesOf(m.point);
    if (!inMemory(m.type) || point.isEmpty()) return {};
    alignas(file_handle) unsigned char storage[sizeof(file_handle) + MAX_HANDLE_SZ];
    auto* handle = reinterpret_cast<file_handle*>(storage);
    handle->handle_bytes = MAX_HANDLE_SZ;
    int mountId = -1;
    if (::name_to_handle_at(AT_FDCWD, point.constData(), handle, &mountId, 0) != 0 || mountId < 0 ||
        quint64(mountId) != m.id)
        return {};
    return QByteArray(reinterpret_cast<const char*>(handle->f_handle), int(handle->handle_bytes))
        .toHex();
}

// A mount with no identity of its own is known by itself: the unique
// number the system never gives another mount. A kernel without one gives
// a number and a device again once their mount is gone: there a share is
// known by its source, and another mount by its number and device with
// the count of times the program saw that number come into the table,
// and a memory drive also by how its top folder is named.
QByteArray mountIdentity(const mounts::Mount& m, int stepFd)
{
    struct statx sx {};
    const QByteArray point = bytesOf(m.point);
    const int got =
        stepFd >= 0 ? askStatx(stepFd, "", AT_EMPTY_PATH | kNoAsking, kStatxMountIdUnique, &sx)
                    : askStatx(AT_FDCWD, point.constData(), kNoAsking, kStatxMountIdUnique, &sx);
    if (got == 0 && (sx.stx_mask & kStatxMountIdUnique))
        return "mount:" + QByteArray::number(quint64(sx.stx_mnt_id));
    if (fuseOrNetwork(m.type) && namesAShare(m.source))
        return withRoot("share:" + m.type + ':' + m.source.toUtf8(), m.root);
    const QByteArray mount = "mount:" + QByteArray::number(m.id) + ':' +
                             QByteArray::number(m.major) + ':' + QByteArray::number(m.minor) + ':' +
                             QByteArray::number(appearances().times.value(m.id));
    const QByteArray top = topFolderName(m);
    return top.isEmpty() ? mount : mount + ':' + top;
}

// A mount the table does not list: its point lies outside the process's
// root (a chroot, a container), or it was taken out lazily while a step
// held a descriptor on it. It is known by itself, and never as a listed
// mount is, so a stick taken out under a step is not taken for what it was
// known by while it was listed.
QByteArray unlistedIdentity(quint64 id, int stepFd, const QByteArray& at)
{
    struct statx sx {};
    const unsigned ask = kStatxMountId | kStatxMountIdUnique;
    const int got = stepFd >= 0    ? askStatx(stepFd, "", AT_EMPTY_PATH | kNoAsking, ask, &sx)
                    : at.isEmpty() ? -1
                                   : askStatx(AT_FDCWD, at.constData(), kNoAsking, ask, &sx);
    if (got != 0) return {};
    if (sx.stx_mask & kStatxMountIdUnique)
        return "unlisted:" + QByteArray::number(quint64(sx.stx_mnt_id));
    if ((sx.stx_mask & kStatxMountId) && sx.stx_mnt_id == id)
        return "unlisted:" + QByteArray::number(id) + ':' + QByteArray::number(sx.stx_dev_major) +
               ':' + QByteArray::number(sx.stx_dev_minor);
    return {};
}

struct Found {
    QByteArray volume;
    QString point;
};

// The system's mount with this number: its identity and its point (none
// for a mount the table does not list). `at` is the host path a look with
// no descriptor began at.
Found systemMount(quint64 id, int stepFd, const QByteArray& at = {})
{
    Learnt& l = learnt();
    if (!l.table) l.table = mounts::systemTableText();
    auto m = mounts::mountWithId(*l.table, id);
    if (!m) {
        // Mounted after the table was read at this generation.
        l.table = mounts::systemTableText();
        if (!mounts::fromSeam()) noteMounts(*l.table);
        m = mounts::mountWithId(*l.table, id);
    }
    if (!m) return {unlistedIdentity(id, stepFd, at), QString()};
    auto known = l.byMount.constFind(id);
    if (known == l.byMount.cend()) {
        const QByteArray fs = fileSystemIdentity(l, *m, stepFd);
        known =
            l.byMount.insert(id, fs.isEmpty() ? mountIdentity(*m, stepFd) : withRoot(fs, m->root));
    }
    return {*known, m->point};
}

// What the tests' source tells of a folder mounted as the table's line
// `m` shows (if that is where it is mounted): a FUSE, network or memory
// mount it tells nothing of is known as the system knows such a mount.
QByteArray toldBySource(const std::optional<mounts::Mount>& m, const QString& point,
                        const QString& root)
{
    learnt(); // the tests' table is counted as the system's is
    const QByteArray told = state().source(point);
    if (told.isEmpty() && m && m->point == point && (fuseOrNetwork(m->type) || inMemory(m->type)))
        return mountIdentity(*m, -1);
    return withRoot(told, root);
}

// With the tests' table or source: the deepest mount point of the table,
// or drive root, holding the path by its text.
Found fromSeams(const QString& host)
{
    const auto m = mounts::mountHolding(mounts::tableText(), host);
    QString point = m ? m->point : QString();
    QString root = m ? m->root : QStringLiteral("/");
    for (const DriveEntry& e : drives::table()) {
        if (mounts::pointHolds(e.hostRoot, host) && e.hostRoot.size() > point.size()) {
            point = e.hostRoot;
            root = QStringLiteral("/");
        }
    }
    if (point.isEmpty()) point = QStringLiteral("/");
    const State& s = state();
    if (s.source) return {toldBySource(m, point, root), point};
    // The tests' table over the system's volumes: what is mounted there.
    const auto id = mountNumber(point);
    return {id ? systemMount(*id, -1, bytesOf(point)).volume : QByteArray(), point};
}

bool seamsStandIn()
{
    return bool(state().source) || mounts::fromSeam();
}

} // namespace

Where whereIs(const QString& host)
{
    if (host.isEmpty()) return {};
    if (seamsStandIn()) {
        const Found f = fromSeams(host);
        return {f.volume, f.point};
    }
    QByteArray path = bytesOf(host);
    if (path.isEmpty() || !path.startsWith('/')) return {};
    // On a drive that may stop answering the walk's look-ups would go to
    // its program or server (AT_STATX_DONT_SYNC spares the attributes, not
    // the look-ups), and wait for good when it stopped: the path's volume
    // is that of the deepest mount point holding it, by the table's text,
    // as the path reaches it (through a link of a local drive leading
    // there, too).
    QString reached;
    if (stalls::driveOf(host, &reached)) {
        const auto m = mounts::mountHolding(mounts::systemTableText(), reached);
        if (!m) return {};
        const Found f = systemMount(m->id, -1);
        return {f.volume, f.point};
    }
    // The nearest folder at or above the path: a file's volume is its
    // folder's, and a name not there yet will be made in its folder.
    struct statx sx {};
    for (;;) {
        if (askStatx(AT_FDCWD, path.constData(), kNoAsking, kStatxMountId | STATX_TYPE, &sx) == 0 &&
            S_ISDIR(sx.stx_mode))
            break;
        if (path == "/") return {};
        const qsizetype slash = path.lastIndexOf('/');
        path.truncate(slash > 0 ? slash : 1);
    }
    if (!(sx.stx_mask & kStatxMountId)) return {};
    const Found f = systemMount(sx.stx_mnt_id, -1, path);
    return {f.volume, f.point};
}

QByteArray ofDescriptor(int fd)
{
    if (seamsStandIn()) {
        // The tests' mounts are folders: the descriptor is where its path is.
        char buf[PATH_MAX];
        const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
        const ssize_t n = ::readlink(link.constData(), buf, sizeof buf - 1);
        if (n <= 0) return {};
        QByteArray path(buf, n);
        if (path.endsWith(" (deleted)")) path.chop(10);
        return fromSeams(drives::hostString(path)).volume;
    }
    const auto id = mountNumber(fd);
    return id ? systemMount(*id, fd).volume : QByteArray();
}

QByteArray ofSubfolder(int fd, const QByteArray& parentVolume, quint64& mount)
{
    if (seamsStandIn()) return ofDescriptor(fd); // the tests' mounts are folders
    const auto id = mountNumber(fd);
    if (!id) {
        mount = 0;
        return {};
    }
    if (mount != 0 && *id == mount) return parentVolume;
    mount = *id;
    return systemMount(*id, fd).volume;
}

QByteArray atMountPoint(const QString& hostRoot)
{
    if (!seamsStandIn()) return whereIs(hostRoot).volume;
    // The drive table is being made: the root is its own point, and the
    // table is not asked.
    const auto m = mounts::mountHolding(mounts::tableText(), hostRoot);
    const QString root = m && m->point == hostRoot ? m->root : QStringLiteral("/");
    const State& s = state();
    if (s.source) return toldBySource(m, hostRoot, root);
    const auto id = mountNumber(hostRoot);
    return id ? systemMount(*id, -1, bytesOf(hostRoot)).volume : QByteArray();
}

void setSource(std::function<QByteArray(const QString& folder)> source)
{
    state().source = std::move(source);
    ++state().epoch;
}

quint64 epoch()
{
    return state().epoch;
}

void setStatxAnswers(StatxAnswers answers)
{
    unsigned keep = ~0U;
    if (answers == StatxAnswers::WithoutUniqueMountIds) keep &= ~kStatxMountIdUnique;
    if (answers == StatxAnswers::WithoutMountIds) keep &= ~(kStatxMountId | kStatxMountIdUnique);
    state().statxKeep = keep;
    ++state().epoch;
    learnt() = Learnt{}; // learnt again at the next look
}

void setUuidRecords(const QString& folder)
{
    state().uuidRecords = folder.isEmpty() ? QStringLiteral("/dev/disk/by-uuid") : folder;
    ++state().epoch;
    learnt() = Learnt{}; // learnt again at the next look
}

} // namespace plat::volumes
