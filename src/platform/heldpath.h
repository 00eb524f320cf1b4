#pragma once
// A Windows path the program keeps from one step to the next (a pane's
// folder, the copy list, the editor's document, a search's results, the
// picture on show), with the volume its folder was on when the path was
// read (volumes.h). The drive letter, or the folder a stick is mounted on,
// can come to show another volume meanwhile: a stick swapped for another
// of the same label, at the same mount point or another, or a bind mount
// of another folder put in its place. A step on a held path then fails as
// for a drive that is not there (68) and touches nothing the user never
// saw there, whichever road led to it (its own letter, or C:\ and the
// folders above the mount). The same stick back is the same volume, and
// the path works again.
//
// A step is checked on what it opened, not before: the file layer opens
// the path's folder, asks checkOpened of that descriptor, and works
// through it from there, so a swap between the check and the use changes
// nothing the step reaches.
#include <QByteArray>
#include <QString>

namespace plat {

class HeldPath {
  public:
    HeldPath() = default;
    // A path read now: it holds the volume its folder is on now.
    explicit HeldPath(const QString& winPath);
    // A path read earlier from `volume`; an empty volume (not known, or a
    // path the program does not hold) is never refused.
    HeldPath(const QString& winPath, const QByteArray& volume) : m_path(winPath), m_volume(volume)
    {
    }
    const QString& path() const { return m_path; }
    const QByteArray& volume() const { return m_volume; }
    bool isEmpty() const { return m_path.isEmpty(); }
    // The host path it names as its drive stands now (the drive table
    // brought up to date with the mount table first); FileError 68 for a
    // letter with no drive.
    QString host() const;
    // Whether its folder is on its volume now (asks the system where the
    // path is).
    bool onItsVolume() const;
    // The path, for a step that hands it to something outside the file
    // layer (a browser, a player); FileError 68 when its folder is on
    // another volume now, or its drive is gone. A file step takes the held
    // path itself and is checked on what it opened.
    const QString& use() const;
    // FileError 68 unless `fd`, a folder a step opened for this path (its
    // folder, or the folder it names), is on its volume.
    void checkOpened(int fd) const;
    // Whether it was on its volume when the mount table last moved, without
    // a look at the system while the table stood still since: a long step
    // that lets events run (a paste) stops at a swap the table's watch saw
    // meanwhile, at no cost per file.
    bool seenOnItsVolume() const;
    // A path inside it (a file of a held folder), on the same volume.
    HeldPath join(const QString& name) const;
    // A text a step takes from a field this path was written into: held
    // while it still names this path or a path inside it, otherwise (the
    // user typed another) a path read now.
    HeldPath with(const QString& text) const;
    bool operator==(const HeldPath& o) const
    {
        return m_path == o.m_path && m_volume == o.m_volume;
    }

    // FileError 68, naming what the path leads to now: another volume at
    // the mount it reaches, or none.
    [[noreturn]] void refuse() const;

  private:
    QString m_path;
    QByteArray m_volume;
    // The mount table's count at the last look of seenOnItsVolume, and
    // what that look found.
    mutable quint64 m_seenAt = ~quint64(0);
    mutable bool m_seenOn = true;
};

// A path the program does not hold: one the user typed, or a file of the
// program's own. A step takes it as it stands, on whatever volume is
// there; the name says so wherever a step is handed one.
inline HeldPath unheld(const QString& winPath)
{
    return HeldPath(winPath, QByteArray());
}

} // namespace plat
