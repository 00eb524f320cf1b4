#pragma once
// The system's mount table, as the drive table and the file layer need it:
// the folders volumes are mounted on, and whether a volume was mounted or
// taken out since something was last learnt of a drive. Read from
// /proc/self/mountinfo, which polls as POLLPRI once a mount is added or
// removed, so a look costs one poll while nothing changes.
#include <QByteArray>
#include <QStringList>

#include <functional>
#include <optional>

namespace plat::mounts {

// The mount points a mount table's text (as /proc/self/mountinfo gives it)
// lists strictly under one of the folders (each in the platform's text form
// for host paths, drives.h, ending in '/'), each once, sorted, in that text
// form, their escapes ("\040" for a blank) undone. A line elsewhere costs a
// look at its fifth field, nothing decoded or kept: on a machine of
// thousands of mounts (containers, snaps, build sandboxes) a reading that
// finds no volume costs little beside the kernel's own writing of the text.
QStringList pointsUnder(const QByteArray& mountinfo, const QStringList& folders);

// One line of the table, decoded.
struct Mount {
    quint64 id = 0; // the system's number for the mount, never another's while it is mounted
    quint32 major = 0, minor = 0; // the device its file system reports
    QString root;  // the folder of its file system that the mount shows ("/" for all of it)
    QString point; // where it is mounted
    QByteArray type;
    QString source; // what was mounted ("/dev/sdb1", "server:/share", ...)
};

// The mount a number names in a table's text; a look at each line's first
// field, only that line decoded.
std::optional<Mount> mountWithId(const QByteArray& mountinfo, quint64 id);

// The mounts of the kinds `keep` takes (by the type field), each line
// decoded only when its kind is taken: a look at two fields of the others.
QList<Mount> mountsOfKinds(const QByteArray& mountinfo, bool (*keep)(const QByteArray& type));
// The numbers of the mounts a table's text lists (each line's first field).
QList<quint64> mountIds(const QByteArray& mountinfo);

// Whether a host path is at or below a mount point (host paths, no
// trailing slash but "/").
bool pointHolds(const QString& point, const QString& host);

// The mount whose point holds a host path, by the text of both (the
// deepest point, and at one point the mount made last, which hides those
// before it).
std::optional<Mount> mountHolding(const QByteArray& mountinfo, const QString& host);

// The mount table's text now: the system's, or the seam's.
QByteArray tableText();
// The system's own, whatever the seam says: the table in which the mount a
// descriptor is on is looked up by its number.
QByteArray systemTableText();
// Whether the tests' seam stands in for the system's table.
bool fromSeam();

// How many changes of the mount table have been seen. Asks the system
// whether a mount was added or removed since it was last asked (one poll,
// nothing read; every change counts, also one that leaves the text as it
// was), or reads the seam's text and compares it. Whatever is kept of a drive or
// of a folder on it (a folder's reading, our sweep of a folder) holds the
// count it was learnt at and is learnt afresh once it differs.
quint64 generation();

// A descriptor of its own on the system's mount table, which polls as
// POLLPRI (an exception on a QSocketNotifier) when a mount is added or
// removed; -1 where there is none, or while the seam stands in for the
// system. The poll that reports a change takes the news: the next one
// reports only a later change, however many came before it, and nothing
// needs to be read. The caller closes it.
int openWatch();

// Tests: the text of the mount table (as /proc/self/mountinfo), asked at
// each look; an empty function restores the system's table.
void setTableSource(std::function<QByteArray()> source);

} // namespace plat::mounts
