#pragma once
// What a volume is, and how the program tells one from another.
//
// A volume is a folder of a file system as a mount shows it: the same
// stick, reached through its drive letter or through C:\ under the folder
// it is mounted on, is one volume; another stick of the same label at the
// same point is another; a bind mount of one of the stick's subfolders is
// another still, since it shows other files under the same names.
//
// Its identity is the file system's own (its UUID or serial) together with
// the folder of the file system the mount shows; a mount whose file system
// has no identity the system tells is known by the mount itself, and is a
// new volume each time it is mounted. The file system's identity comes,
// first, from what the system recorded of its block device without asking
// the file system (udev's /dev/disk/by-uuid), which serves every file
// system on a disk, FUSE ones (fuseblk) and btrfs included. Where there is
// no such record (a container), a kernel file system on a block device is
// asked (FS_IOC_GETFSUUID, the FAT serial, the fsid ext4 and NTFS make
// from theirs). A drive on FUSE, on a network or in memory is never opened,
// statfs'ed or ioctl'ed for it: a hung server must not hold up the window.
//
// A kernel before 6.8 has no unique mount numbers: an unmount frees the
// number and the device, and the next mount takes both. There a FUSE or
// network drive is known by what names it (its type and a source naming a
// host, "server:/export", "user@host:path", "//server/share"), so another
// share at the same folder is another volume and the same share mounted
// again is the same one; any other mount with no identity of its own is
// known by its number and device together with how many times the program
// saw that number come into the mount table (a tmpfs also by how the
// kernel names its top folder). A kernel before 5.8 tells no mount number:
// there no path is held to its volume. A mount the table does not
// list (its point lies outside the process's root: a chroot, a container;
// or it was taken out lazily while a descriptor held it) is known by itself,
// never by what a listed mount is known by.
#include <QByteArray>
#include <QString>

#include <functional>

namespace plat::volumes {

// Where a host path is: the identity of the volume holding the nearest
// folder at or above it (followed through links, as a step opening it
// would), and the host folder that volume is mounted on. An empty identity
// when nothing can be told (the path is no host path).
struct Where {
    QByteArray volume;
    QString point;
};
Where whereIs(const QString& host);

// The identity of the volume a descriptor a step opened is on; once its
// mount has left the table (a stick taken out lazily while the descriptor
// was open), never the identity it had while it was listed. This is what a
// step compares with what it holds: no swap after the open can change what
// the descriptor reaches.
QByteArray ofDescriptor(int fd);

// The volume of a folder a walk opened through its parent, which is on
// `parentVolume` and on mount number `mount`: the parent's while both are
// on one mount (no look at the table), the folder's own once the walk has
// come into a mount beneath it. `mount` becomes the folder's; 0 stands for
// not known, and makes the folder's volume be read.
QByteArray ofSubfolder(int fd, const QByteArray& parentVolume, quint64& mount);

// Tests: what is mounted on a folder (a mount point of the tests' table,
// or a drive's root) is told by this function instead of the system; the
// volume of a path is then the deepest such folder holding it, by text. A
// FUSE, network or memory mount of the tests' table it tells nothing of is
// known by its line of the table, as the system's would be. An empty
// function restores the system.
void setSource(std::function<QByteArray(const QString& folder)> source);
// The identity the source, or the system, gives a folder a volume is
// mounted on (what the drive table records for a drive's root).
QByteArray atMountPoint(const QString& hostRoot);

// Counts the changes of the source and of the records' folder: what was
// told of a drive before one is asked again.
quint64 epoch();

// Tests: statx answers as an older kernel's does: kernels 5.8 to 6.7 tell
// no unique mount number, kernels before 5.8 no mount number at all.
enum class StatxAnswers { AsTold, WithoutUniqueMountIds, WithoutMountIds };
void setStatxAnswers(StatxAnswers answers);

// Tests: the folder of udev's records of block devices by file-system
// UUID, instead of /dev/disk/by-uuid; an empty text restores it.
void setUuidRecords(const QString& folder);

} // namespace plat::volumes
