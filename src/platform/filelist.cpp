#include "platform/drives.h"
#include "platform/fd.h"
#include "platform/fileerror.h"
#include "platform/filesys.h"
#include "platform/mounts.h"
#include "platform/stalls.h"
#include "platform/writesupport.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <string>
#include <vector>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace plat::fs {

namespace {

bool starMatch(QStringView name, QStringView pat)
{
    // Iterative '*'/'?' matcher; '[' and every other character are literal.
    // A '*' of the pattern is a wildcard before anything else: compared
    // with a '*' in a name first, it would match that one character only
    // and leave names such as "*star.txt" out of "*.txt".
    int n = 0, p = 0, starP = -1, starN = 0;
    while (n < name.size()) {
        if (p < pat.size() && pat[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pat.size() &&
                   (pat[p] == '?' || pat[p].toCaseFolded() == name[n].toCaseFolded())) {
            ++n;
            ++p;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pat.size() && pat[p] == '*')
        ++p;
    return p == pat.size();
}

// Case-insensitive order, ties in exact order. Most names are ASCII; two
// such names compare by a key in lower case, which orders them exactly as
// QString::compare(Qt::CaseInsensitive) does, at a fraction of its cost.
void sortNames(QStringList& names)
{
    struct Entry {
        QString name;
        std::string key; // empty unless ascii
        bool ascii = true;
    };
    std::vector<Entry> entries;
    entries.reserve(names.size());
    for (QString& name : names) {
        Entry e{std::move(name), {}, true};
        e.key.resize(e.name.size());
        for (qsizetype i = 0; i < e.name.size(); ++i) {
            const char16_t u = e.name.at(i).unicode();
            if (u >= 0x80) {
                e.ascii = false;
                e.key.clear();
                break;
            }
            e.key[i] = char(u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u);
        }
        entries.push_back(std::move(e));
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const int c = a.ascii && b.ascii ? a.key.compare(b.key)
                                         : QString::compare(a.name, b.name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    for (qsizetype i = 0; i < names.size(); ++i)
        names[i] = std::move(entries[i].name);
}

// How long after a change of a folder a reading may still miss a later
// change that leaves the folder's times as they were: the coarse clock a
// file system known to stamp finely takes its stamps from, or the step of
// whole-second and two-second stamps. -1: never trust a reading, as on
// network and user-space file systems, whose folder times come from
// elsewhere or from a cache.
constexpr qint64 kCoarseStep = qint64(2) * 1000000000;

qint64 settleNanos(int dirFd)
{
    struct statfs fs;
    if (::fstatfs(dirFd, &fs) != 0 || detail::keptElsewhere(dirFd)) return -1;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:     // ext2, ext3, ext4 (whole seconds with small inodes)
    case 0x58465342: // XFS
    case 0x9123683E: // Btrfs
    case 0x01021994: // tmpfs
    case 0x858458F6: // ramfs
    case 0xF2F52010: // F2FS
    case 0xCA451A4E: // bcachefs
    case 0x2FC12FC1: // ZFS
    case 0x794C7630: // overlay
        return qint64(50) * 1000000;
    default: // FAT, exFAT, HFS+, ReiserFS, minix and the kinds not known here
        return kCoarseStep;
    }
}

void (*g_stampHook)(qint64& ctime, qint64& mtime) = nullptr;

qint64 nanos(const timespec& t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A folder's change and modification times, as the tests' seam may see them.
struct Stamps {
    qint64 ctime, mtime;
};

Stamps stampsOf(const struct stat& st)
{
    Stamps s{nanos(st.st_ctim), nanos(st.st_mtim)};
    if (g_stampHook) g_stampHook(s.ctime, s.mtime);
    return s;
}

// A folder read from the host: its names and what the next reading needs to
// tell whether it may hand these out again.
struct Reading {
    FolderNames names;
    struct stat st {};         // the folder as the reading began
    qint64 settle = -1;        // see settleNanos
    bool followsLinks = false; // some entry's kind came from following a link
};

// A folder opened to read its entries; a held folder through the
// descriptor that was checked against its volume.
DirStream openListing(const QString& host, const HeldPath& folder = {})
{
    DIR* dir = nullptr;
    if (folder.volume().isEmpty()) {
        dir = ::opendir(drives::hostBytes(host).constData());
    } else {
        const int fd = detail::openHeld(folder, host, O_RDONLY | O_DIRECTORY | O_CLOEXEC, true);
        dir = fd < 0 ? nullptr : ::fdopendir(fd);
        if (fd >= 0 && !dir) ::close(fd);
    }
    if (!dir) {
        const int e = errno;
        if (driveGone(e)) raiseErrno(e, host); // names the drive
        raise(e == ENOENT || e == ENOTDIR ? ErrPathNotFound : errorNumberFor(e, host));
    }
    return DirStream(dir);
}

// The next entry of a reading that is not hidden ("." and ".." neither);
// nullptr at its end. Each entry is a sign that the drive answers: a slow
// drive whose entries keep coming is waited for (stalls.h). A reading cut
// short (a drive gone half-way) throws: it is no whole list.
const dirent* nextShown(const DirStream& dir, const QString& host)
{
    for (;;) {
        errno = 0;
        const dirent* ent = ::readdir(dir.get());
        if (!ent) {
            const int e = errno;
            if (e == 0) return nullptr;
            raiseErrno(e, host);
        }
        stalls::answering();
        if (ent->d_name[0] != '.') return ent;
    }
}

Reading readFolder(const QString& host, const HeldPath& folder = {})
{
    const DirStream dir = openListing(host, folder);
    Reading r;
    const int dfd = ::dirfd(dir.get());
    if (::fstat(dfd, &r.st) == 0) r.settle = settleNanos(dfd);
    // A link here may lead into a drive that may stop answering (stalls.h).
    stalls::LinkLook links(dfd, host);
    while (const dirent* ent = nextShown(dir, host)) {
        bool isDir = false, isFile = false;
        if (ent->d_type == DT_DIR) {
            isDir = true;
        } else if (ent->d_type == DT_REG) {
            isFile = true;
        } else {
            // links and unknown types: follow the link
            r.followsLinks = true;
            struct stat st;
            if (!links.look(ent->d_name, &st)) continue;
            isDir = S_ISDIR(st.st_mode);
            isFile = S_ISREG(st.st_mode);
        }
        if (!isDir && !isFile) continue;
        const QString name = drives::windowsName(ent->d_name, qsizetype(std::strlen(ent->d_name)));
        (isDir ? r.names.folders : r.names.files).append(name);
    }
    sortNames(r.names.files);
    sortNames(r.names.folders);
    return r;
}

qint64 millis(const timespec& t)
{
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The details of a folder or regular file; false for anything else.
bool describe(FolderEntry& e, const struct stat& st)
{
    if (S_ISDIR(st.st_mode)) {
        e.folder = true;
    } else if (S_ISREG(st.st_mode)) {
        e.size = qint64(st.st_size);
    } else {
        return false;
    }
    e.modified = millis(st.st_mtim);
    return true;
}

// A folder read whole: on a worker where it lies on a drive that may stop
// answering.
Reading readWhole(const QString& host, const HeldPath& folder = {})
{
    return stalls::run(host, [host, folder] { return readFolder(host, folder); });
}

} // namespace

bool matchesPattern(const QString& name, const QString& pattern)
{
    if (pattern.trimmed().isEmpty()) return true;
    const QStringList pats = pattern.split(';');
    for (QString pat : pats) {
        pat = pat.trimmed();
        if (pat.isEmpty()) continue;
        if (wildcardMatch(name, pat)) return true;
    }
    return false;
}

bool wildcardMatch(const QString& name, const QString& pattern)
{
    if (pattern == u"*.*" || pattern == u"*") return true;
    if (starMatch(name, pattern)) return true;
    // "name.*" also matches "name" without an ending, as Windows does
    return pattern.endsWith(u".*") && starMatch(name, QStringView(pattern).chopped(2));
}

QStringList filterNames(const QStringList& names, const QString& pattern)
{
    // The pattern is split once, not once per name.
    QStringList pats;
    if (!pattern.trimmed().isEmpty()) {
        for (const QString& p : pattern.split(';')) {
            const QString pat = p.trimmed();
            if (pat == u"*.*" || pat == u"*") return names;
            if (!pat.isEmpty()) pats.append(pat);
        }
        if (pats.isEmpty()) return {};
    } else {
        return names;
    }
    QStringList out;
    for (const QString& name : names)
        for (const QString& pat : pats)
            if (wildcardMatch(name, pat)) {
                out.append(name);
                break;
            }
    return out;
}

QStringList listFiles(const QString& winFolder, const QString& pattern)
{
    const QString host = drives::toHost(winFolder);
    return filterNames(readWhole(host).names.files, pattern);
}

namespace {

std::vector<FolderEntry> readEntries(const QString& host)
{
    const DirStream dir = openListing(host);
    stalls::LinkLook links(::dirfd(dir.get()), host);
    std::vector<FolderEntry> entries;
    while (const dirent* ent = nextShown(dir, host)) {
        const QByteArray name(ent->d_name);
        FolderEntry e;
        e.name = drives::windowsName(name.constData(), name.size());
        if (links.driveRoot(ent->d_name)) {
            // The folder shown there is that drive's: nothing more is asked.
            e.folder = true;
            entries.push_back(std::move(e));
            continue;
        }
        struct stat st;
        if (links.look(ent->d_name, &st) && describe(e, st)) entries.push_back(std::move(e));
    }
    return entries;
}

// Sorts entries by name as sortNames sorts names.
void sortEntries(std::vector<FolderEntry>& entries)
{
    QStringList names;
    names.reserve(qsizetype(entries.size()));
    QHash<QString, size_t> at;
    for (size_t i = 0; i < entries.size(); ++i) {
        names.append(entries[i].name);
        at.insert(entries[i].name, i);
    }
    sortNames(names);
    std::vector<FolderEntry> sorted;
    sorted.reserve(entries.size());
    for (const QString& name : std::as_const(names))
        sorted.push_back(std::move(entries[at.value(name)]));
    entries = std::move(sorted);
}

} // namespace

std::vector<FolderEntry> folderEntries(const QString& winFolder)
{
    const QString host = drives::toHost(winFolder);
    std::vector<FolderEntry> entries = stalls::run(host, [host] { return readEntries(host); });
    std::vector<FolderEntry> folders, files;
    for (FolderEntry& e : entries)
        (e.folder ? folders : files).push_back(std::move(e));
    sortEntries(folders);
    sortEntries(files);
    for (FolderEntry& e : files)
        folders.push_back(std::move(e));
    return folders;
}

namespace {

struct Held {
    dev_t dev;
    ino_t ino;
    qint64 ctime, mtime;
    // The mount table's generation when the reading began: a volume swapped
    // for another may show the same numbers and times (two sticks of one
    // label, whose top folders keep no times), so no reading outlives a
    // change of the mounts.
    quint64 mounts;
    std::weak_ptr<const FolderNames> names;
};

QHash<QString, Held>& held()
{
    static QHash<QString, Held> h;
    return h;
}

// The reading still held for a folder that has not changed since, if any.
std::shared_ptr<const FolderNames> keptReading(const QString& host)
{
    const QHash<QString, Held>& cache = held();
    const auto it = cache.constFind(host);
    struct stat st;
    // No reading of a drive that may stop answering is kept (its folder
    // times come from elsewhere), and its folder is not looked at here.
    if (it == cache.cend() || it->mounts != mounts::generation() || stalls::driveOf(host) ||
        ::stat(drives::hostBytes(host).constData(), &st) != 0)
        return {};
    const Stamps now = stampsOf(st);
    if (it->dev != st.st_dev || it->ino != st.st_ino || it->ctime != now.ctime ||
        it->mtime != now.mtime)
        return {};
    return it->names.lock();
}

// Reads a folder, and keeps the reading for later when that is safe.
std::shared_ptr<const FolderNames> readAndKeep(const QString& host, const HeldPath& folder = {})
{
    timespec began;
    ::clock_gettime(CLOCK_REALTIME, &began);
    const quint64 mountsAt = mounts::generation();
    // On a drive that may stop answering, read on a worker (stalls.h).
    Reading r = readWhole(host, folder);
    auto names = std::make_shared<const FolderNames>(std::move(r.names));
    QHash<QString, Held>& cache = held();
    // Readings nobody holds any more are dropped.
    for (auto it = cache.begin(); it != cache.end();)
        it = it->names.expired() ? cache.erase(it) : std::next(it);
    cache.remove(host);
    // The kind of a linked entry may change with no change to this folder,
    // and a change within one stamp step of the reading may leave the times
    // as they were: such a reading is used once and never handed out again.
    // A change time without sub-second digits shows stamps of whole seconds,
    // whatever the kind of file system.
    const Stamps at = stampsOf(r.st);
    const qint64 step = at.ctime % 1000000000 == 0 ? std::max(r.settle, kCoarseStep) : r.settle;
    const qint64 changed = std::max(at.ctime, at.mtime);
    if (r.settle >= 0 && !r.followsLinks && changed + step < nanos(began))
        cache.insert(host, Held{r.st.st_dev, r.st.st_ino, at.ctime, at.mtime, mountsAt, names});
    return names;
}

} // namespace

std::shared_ptr<const FolderNames> folderNames(const HeldPath& folder, Reread how)
{
    const QString host = folder.host();
    if (how == Reread::WhenChanged) {
        if (std::shared_ptr<const FolderNames> names = keptReading(host)) {
            // Kept for the path, which may have been read for another
            // volume since this one was taken out.
            folder.use();
            return names;
        }
    }
    return readAndKeep(host, folder);
}

void setFolderStampHook(void (*hook)(qint64& ctime, qint64& mtime))
{
    g_stampHook = hook;
}

// A look at a path; on a drive that is not answering, 71 (stalls.h); on one
// whose program or server is gone, 68.
static bool statPath(const QString& winPath, struct stat& st, bool followLink = true)
{
    QString host;
    try {
        host = drives::toHost(winPath);
        drives::hostBytes(host);
    } catch (const FileError&) {
        return false;
    }
    const auto got = stalls::run(host, [host, followLink] {
        const QByteArray h = drives::hostBytes(host);
        std::pair<bool, struct stat> out{};
        out.first = (followLink ? ::stat(h.constData(), &out.second)
                                : ::lstat(h.constData(), &out.second)) == 0;
        // A drive whose program or server is gone says nothing of what is
        // on it: not there is not the answer.
        const int e = errno;
        if (!out.first && driveGone(e)) raiseErrno(e, host);
        return out;
    });
    st = got.second;
    return got.first;
}

bool fileExists(const QString& winPath)
{
    struct stat st;
    return statPath(winPath, st) && !S_ISDIR(st.st_mode);
}

bool plainFileExists(const QString& winPath)
{
    struct stat st;
    return statPath(winPath, st) && S_ISREG(st.st_mode);
}

bool folderExists(const QString& winPath)
{
    struct stat st;
    return statPath(winPath, st) && S_ISDIR(st.st_mode);
}

bool pathExists(const QString& winPath)
{
    // A link to nothing takes its name too: a free name must be free.
    struct stat st;
    return statPath(winPath, st, false);
}

qint64 fileLength(const QString& winPath)
{
    const QString host = drives::toHost(winPath);
    return stalls::run(host, [host] {
        struct stat st;
        if (::stat(drives::hostBytes(host).constData(), &st) != 0) raiseErrno(errno, host);
        return qint64(st.st_size);
    });
}

bool sameFile(const QString& a, const QString& b)
{
    struct stat sa, sb;
    return statPath(a, sa) && statPath(b, sb) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace plat::fs
