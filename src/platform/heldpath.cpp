#include "platform/heldpath.h"

#include "platform/drives.h"
#include "platform/fileerror.h"
#include "platform/mounts.h"
#include "platform/stalls.h"
#include "platform/volumes.h"

namespace plat {

namespace {

// Where the path is now; an empty identity when its drive is gone or the
// path names no host file.
volumes::Where whereNow(const QString& winPath)
{
    if (stalls::detail::onWorker()) return stalls::onCaller([&] { return whereNow(winPath); });
    // The letter as the mount table stands now (one poll while it stood still).
    drives::followMounts();
    try {
        return volumes::whereIs(drives::toHost(winPath));
    } catch (const FileError&) {
        return {}; // no drive has the letter, or no host name spells the path
    }
}

[[noreturn]] void otherVolume(const QString& sentence)
{
    raise(ErrDeviceUnavailable, sentence, FileCause::OtherVolume);
}

} // namespace

HeldPath::HeldPath(const QString& winPath) : m_path(winPath), m_volume(whereNow(winPath).volume) {}

QString HeldPath::host() const
{
    if (!m_volume.isEmpty()) drives::followMounts();
    return drives::toHost(m_path);
}

bool HeldPath::onItsVolume() const
{
    return m_volume.isEmpty() || whereNow(m_path).volume == m_volume;
}

const QString& HeldPath::use() const
{
    if (!onItsVolume()) refuse();
    return m_path;
}

void HeldPath::checkOpened(int fd) const
{
    if (m_volume.isEmpty()) return;
    // What the program knows of volumes is the window thread's: a step on
    // a worker asks it (a look at the descriptor, nothing asked of its drive).
    if (stalls::onCaller([&] { return volumes::ofDescriptor(fd); }) == m_volume) return;
    stalls::onCaller([&] { refuse(); });
}

bool HeldPath::seenOnItsVolume() const
{
    if (m_volume.isEmpty()) return true;
    const quint64 seen = drives::mountsSeen();
    if (seen != m_seenAt) {
        m_seenAt = seen;
        m_seenOn = onItsVolume();
    }
    return m_seenOn;
}

void HeldPath::refuse() const
{
    // As far as this path goes, the drive it was read from is not there;
    // the message names what holds another volume where there is one.
    const QChar letter = drives::driveLetterOf(m_path);
    const auto drive = letter.isNull() ? std::nullopt : drives::find(letter);
    if (!drive) raise(ErrDeviceUnavailable);
    const volumes::Where now = whereNow(m_path);
    // A mount below the drive's root is named as this path reaches it:
    // its first folders, as many as the mount point lies below the root.
    const QString& root = drive->hostRoot;
    const bool belowRoot =
        !now.point.isEmpty() && now.point != root && mounts::pointHolds(root, now.point);
    const qsizetype depth =
        belowRoot ? now.point.mid(root.size()).split('/', Qt::SkipEmptyParts).size() : 0;
    const QStringList folders = m_path.mid(3).split('\\', Qt::SkipEmptyParts);
    // Read from a mount below the drive's root, which is no longer there:
    // the drive itself holds what it held.
    if (depth == 0 && m_volume != drive->volume && now.volume == drive->volume)
        otherVolume(QStringLiteral("The volume this was read from is not there any more."));
    if (now.volume.isEmpty() || depth == 0 || folders.size() < depth)
        otherVolume(
            QStringLiteral("Drive %1: now holds another volume than the one this was read from.")
                .arg(drive->letter));
    otherVolume(QStringLiteral("%1 now holds another volume than the one this was read from.")
                    .arg(drives::displayName(m_path.left(3) + folders.mid(0, depth).join('\\'))));
}

HeldPath HeldPath::join(const QString& name) const
{
    QString p = m_path;
    if (!p.endsWith('\\')) p += '\\';
    return {p + name, m_volume};
}

HeldPath HeldPath::with(const QString& text) const
{
    const bool inside =
        !m_path.isEmpty() &&
        (text == m_path || text.startsWith(m_path.endsWith('\\') ? m_path : m_path + '\\'));
    return inside ? HeldPath(text, m_volume) : HeldPath(text);
}

} // namespace plat
