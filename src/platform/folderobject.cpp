#include "platform/folderobject.h"
#include "platform/filesys.h"

#include "platform/drives.h"
#include "platform/fd.h"
#include "platform/fileerror.h"
#include "platform/stalls.h"
#include "platform/volumes.h"
#include "platform/winpath.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace plat {

namespace {

enum class Kind { Files, Folders };

// One pass over an open host folder. Links to files count as files; links
// to folders are never folders here. Unreadable or vanished folders list
// nothing.
QStringList scan(const DirStream& dir, const QString& host, Kind kind, bool withHidden)
{
    if (!dir.get()) return {};
    const int dfd = ::dirfd(dir.get());
    // A link here may lead into a drive that may stop answering (stalls.h).
    stalls::LinkLook links(dfd, host);
    QStringList out;
    while (const dirent* ent = ::readdir(dir.get())) {
        stalls::answering();
        const char* n = ent->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
        if (n[0] == '.' && !withHidden) continue;
        bool isDir = false, isFile = false;
        if (ent->d_type == DT_DIR) {
            isDir = true;
        } else if (ent->d_type == DT_REG) {
            isFile = true;
        } else if (ent->d_type == DT_LNK) {
            struct stat st;
            isFile = links.look(n, &st) && S_ISREG(st.st_mode);
        } else if (ent->d_type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(dfd, n, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (S_ISLNK(st.st_mode)) {
                isFile = links.look(n, &st) && S_ISREG(st.st_mode);
            } else {
                isDir = S_ISDIR(st.st_mode);
                isFile = S_ISREG(st.st_mode);
            }
        }
        if (kind == Kind::Folders ? isDir : isFile)
            out.append(drives::windowsName(n, qsizetype(std::strlen(n))));
    }
    std::sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return out;
}

// A walk shows no message of its own: a folder on a drive that is not
// answering lists nothing, as an unreadable one, and the stall is told once
// (stalls.h). Nobody asked for that folder in particular: it is given up
// at the deadline, never waited for with the box.
template <class F> QStringList guarded(const QString& host, F read)
{
    const stalls::Unasked unasked;
    try {
        return stalls::run(host, std::move(read));
    } catch (const FileError& e) {
        if (e.cause() != FileCause::NotAnswering) throw;
        return {};
    }
}

QStringList scan(const QString& winFolder, Kind kind, bool withHidden)
{
    QString host;
    try {
        host = drives::toHost(winFolder);
    } catch (const FileError&) {
        return {};
    }
    return guarded(host, [host, kind, withHidden] {
        return scan(DirStream(::opendir(drives::hostBytes(host).constData())), host, kind,
                    withHidden);
    });
}

// A folder opened earlier is read from what it opened, not by its name.
QStringList scan(const Folder& folder, const std::shared_ptr<const Fd>& fd, Kind kind,
                 bool withHidden)
{
    if (!fd) return scan(folder.Path(), kind, withHidden);
    const QString host = folder.openedAs();
    return guarded(host, [fd, host, kind, withHidden] {
        const int again = ::openat(fd->get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (again < 0) return QStringList();
        DirStream dir(::fdopendir(again));
        if (!dir.get()) ::close(again);
        return scan(dir, host, kind, withHidden);
    });
}

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

} // namespace

bool wildcardMatches(const QString& name, const QString& pattern)
{
    if (pattern.isEmpty() || name.isEmpty()) return false;
    return fs::wildcardMatch(name, pattern);
}

QStringList Folder::SubFolders() const
{
    QStringList out = scan(*this, m_fd, Kind::Folders, true);
    for (QString& name : out)
        name = FileSystemObject::BuildPath(m_path, name);
    return out;
}

Folder FileSystemObject::GetFolder(const QString& path) const
{
    // an empty path names no folder (not the current one)
    if (path.trimmed().isEmpty()) raise(ErrPathNotFound);
    const QString win = drives::normalize(path);
    const QString host = drives::toHost(win);
    const QByteArray bytes = drives::hostBytes(host);
    const stalls::Quiet quiet;
    const bool folder = stalls::run(host, [bytes] {
        struct stat st;
        return ::stat(bytes.constData(), &st) == 0 && S_ISDIR(st.st_mode);
    });
    if (!folder) raise(ErrPathNotFound);
    return Folder(win);
}

Folder FileSystemObject::GetFolder(const HeldPath& path) const
{
    if (path.volume().isEmpty()) return GetFolder(path.path());
    if (path.path().trimmed().isEmpty()) raise(ErrPathNotFound);
    Folder out(drives::normalize(path.path()));
    const QString host = path.host();
    const QByteArray bytes = drives::hostBytes(host);
    const stalls::Quiet quiet;
    auto fd = stalls::run(host, [bytes, path] {
        auto opened = std::make_shared<Fd>(::open(bytes.constData(), kFolderFlags));
        if (!opened->valid()) raise(ErrPathNotFound);
        path.checkOpened(opened->get());
        return opened;
    });
    out.m_volume = path.volume();
    volumes::ofSubfolder(fd->get(), {}, out.m_mount);
    out.m_fd = std::move(fd);
    out.m_host = host;
    return out;
}

Folder Folder::SubFolder(const QString& path) const
{
    if (!m_fd) return FileSystemObject().GetFolder(path);
    const QString host = drives::toHost(path);
    const QByteArray name = drives::hostBytes(host.mid(host.lastIndexOf('/') + 1));
    // A link put in the subfolder's place is not followed out of this
    // folder's volume.
    const std::shared_ptr<const Fd> in = m_fd;
    const stalls::Unasked unasked; // a step of the walk, as guarded()
    auto fd = stalls::run(host, [in, name] {
        auto opened =
            std::make_shared<Fd>(::openat(in->get(), name.constData(), kFolderFlags | O_NOFOLLOW));
        if (!opened->valid()) raise(ErrPathNotFound);
        return opened;
    });
    Folder out(path);
    out.m_mount = m_mount;
    out.m_volume = volumes::ofSubfolder(fd->get(), m_volume, out.m_mount);
    out.m_fd = std::move(fd);
    out.m_host = host;
    return out;
}

QString FileSystemObject::BuildPath(const QString& path, const QString& name)
{
    return winpath::join(path, name);
}

QString FileEnumeration::First(const QString& folder, const QString& pattern, int attributes)
{
    return First(Folder(folder), pattern, attributes);
}

QString FileEnumeration::First(const Folder& folder, const QString& pattern, int attributes)
{
    m_names.clear();
    m_next = 0;
    if (!pattern.isEmpty()) {
        const QStringList all = scan(folder, folder.m_fd, Kind::Files, attributes & vbHidden);
        for (const QString& name : all)
            if (wildcardMatches(name, pattern)) m_names.append(name);
    }
    return Next();
}

QString FileEnumeration::Next()
{
    return m_next < m_names.size() ? m_names.at(m_next++) : QString();
}

} // namespace plat
