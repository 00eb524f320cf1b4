/*
 * A FUSE drive for the tests: the files of a backing folder, as a network
 * or user-space drive with a small store shows them. Every write is taken,
 * but a file that has grown past the store's limit is refused only when it
 * is closed (ENOSPC), as such drives tell what they could not keep. It has
 * no RENAME_NOREPLACE and no unnamed temporary files, gives every name its
 * own inode number (a hard link's new name is another number than the file
 * it was made from, as FUSE drives without inode numbers of their own do),
 * keeps no extended attributes and no inode flags.
 *
 * With --numbers-from-names a name's number comes from the name itself, as
 * on drives that make their numbers from the path: whatever file holds a
 * name has that name's number (a file that replaces another there takes
 * its number), a link's new name and a renamed file have the new name's,
 * and a file's two names never show one number. Link counts are the store's.
 *
 *   quorbix_latefs [--numbers-from-names] <backing folder> <limit in bytes> <mount point>
 *                  [fuse options]
 *
 * With QUORBIX_LATEFS_LOG naming a file, each request that asks the store
 * about a name (its state, the store's room, a listing, an open) adds a
 * line to it, so that a test sees whether the drive was asked at all.
 *
 * With QUORBIX_LATEFS_SLOW naming a file, the drive answers as a slow or
 * waking link does, as that file says at the moment of each request (it is
 * read again whenever it changes; a test writes it while the drive runs):
 *   each <ms>          every request waits that long before it is answered
 *   once <request> <ms> the next such request (open, read, readdir, write,
 *                      flush, fsync, rename, getattr, create, ...) waits
 *                      that long, once; written again, it counts anew
 *   rate <bytes/s>     writes are taken at that pace
 *   untyped            a listing says no entry's kind, so that a reader asks
 *                      each name's state in a call of its own
 *
 * With QUORBIX_LATEFS_STOP_AT naming a path of the drive ("/.Trash"), the
 * program stops itself (SIGSTOP) the first time it is asked about that
 * path, before it answers: a step of the test's program then waits on the
 * drive at that very point, until the test sends SIGCONT.
 *
 * With QUORBIX_LATEFS_STOP_READ_AT set to a byte offset, the first read of
 * a file that reaches that byte stops the program (SIGSTOP) before it
 * answers, as a share's server that stops answering in the middle of a
 * read; once the test resumes it (SIGCONT), it answers and goes on. With
 * QUORBIX_LATEFS_EIO_AT, every read that reaches that byte fails (EIO), as
 * a disk that cannot read a place of it.
 *
 * Without -f it returns once the drive is mounted, and ends when it is
 * unmounted.
 */
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <dirent.h>
#include <errno.h>
#include <pthread.h>
#include <time.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

static int g_base = -1;   /* the backing folder */
static long long g_limit; /* what a file may hold and still be kept */
static int g_fromNames;   /* numbers made from the names */
static int g_log = -1;    /* QUORBIX_LATEFS_LOG */
static char* g_stopAt;    /* QUORBIX_LATEFS_STOP_AT, until it was asked about */
static long long g_stopReadAt = -1; /* QUORBIX_LATEFS_STOP_READ_AT, until a read reaches it */
static long long g_eioAt = -1;      /* QUORBIX_LATEFS_EIO_AT */

/* QUORBIX_LATEFS_SLOW: how slowly the drive answers (see the top). */
static const char* g_slowFile;
static pthread_mutex_t g_slowLock = PTHREAD_MUTEX_INITIALIZER;
enum { kMostOnce = 16 };
static struct {
    struct timespec changed; /* of the file as last read */
    off_t size;
    long each;           /* ms */
    long long rate;      /* bytes a second; 0: no pace */
    int untyped;         /* listings tell no kinds */
    int onces;
    char onceRequest[kMostOnce][16];
    long onceMs[kMostOnce];
    int onceTaken[kMostOnce];
} g_slow;

static void readSlowFile(void)
{
    struct stat st;
    if (stat(g_slowFile, &st) != 0) {
        memset(&g_slow, 0, sizeof g_slow);
        return;
    }
    if (st.st_mtim.tv_sec == g_slow.changed.tv_sec &&
        st.st_mtim.tv_nsec == g_slow.changed.tv_nsec && st.st_size == g_slow.size)
        return;
    memset(&g_slow, 0, sizeof g_slow);
    g_slow.changed = st.st_mtim;
    g_slow.size = st.st_size;
    FILE* f = fopen(g_slowFile, "r");
    if (!f) return;
    char word[16], request[16];
    long long n;
    while (fscanf(f, "%15s", word) == 1) {
        if (strcmp(word, "each") == 0 && fscanf(f, "%lld", &n) == 1) {
            g_slow.each = (long)n;
        } else if (strcmp(word, "rate") == 0 && fscanf(f, "%lld", &n) == 1) {
            g_slow.rate = n;
        } else if (strcmp(word, "untyped") == 0) {
            g_slow.untyped = 1;
        } else if (strcmp(word, "once") == 0 && fscanf(f, "%15s %lld", request, &n) == 2 &&
                   g_slow.onces < kMostOnce) {
            strcpy(g_slow.onceRequest[g_slow.onces], request);
            g_slow.onceMs[g_slow.onces++] = (long)n;
        }
    }
    fclose(f);
}

/* Waits as long as the slow file asks before a request is answered. */
static void pace(const char* request, size_t bytes)
{
    if (!g_slowFile) return;
    long long waitUs = 0;
    pthread_mutex_lock(&g_slowLock);
    readSlowFile();
    waitUs = (long long)g_slow.each * 1000;
    for (int i = 0; i < g_slow.onces; ++i)
        if (!g_slow.onceTaken[i] && strcmp(g_slow.onceRequest[i], request) == 0) {
            g_slow.onceTaken[i] = 1;
            waitUs += (long long)g_slow.onceMs[i] * 1000;
            break;
        }
    if (g_slow.rate > 0) waitUs += (long long)bytes * 1000000 / g_slow.rate;
    pthread_mutex_unlock(&g_slowLock);
    if (waitUs <= 0) return;
    struct timespec t = {(time_t)(waitUs / 1000000), (long)(waitUs % 1000000) * 1000};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

static void note(const char* request, const char* path)
{
    if (g_log >= 0) dprintf(g_log, "%s %s\n", request, path ? path : "");
}

/* The backing folder's name for a path of the drive: "." for its top. */
static const char* rel(const char* path)
{
    while (*path == '/')
        ++path;
    return *path ? path : ".";
}

static int fail(void)
{
    return -errno;
}

static void* lf_init(struct fuse_conn_info* conn, struct fuse_config* cfg)
{
    (void)conn;
    /* What the program asks it is what the backing folder has now. */
    cfg->entry_timeout = 0;
    cfg->attr_timeout = 0;
    cfg->negative_timeout = 0;
    cfg->use_ino = g_fromNames;
    return NULL;
}

/* A name's own number: FNV-1a of its path, never 0 and never the top's 1. */
static ino_t nameNumber(const char* path)
{
    unsigned long long h = 14695981039346656037ull;
    for (const char* p = path; *p; ++p) {
        h ^= (unsigned char)*p;
        h *= 1099511628211ull;
    }
    return (ino_t)(h < 2 ? h + 2 : h);
}

static int lf_getattr(const char* path, struct stat* st, struct fuse_file_info* fi)
{
    pace("getattr", 0);
    int r;
    note("getattr", path);
    char* stopAt = __atomic_load_n(&g_stopAt, __ATOMIC_SEQ_CST);
    if (path && stopAt && strcmp(path, stopAt) == 0 &&
        __atomic_exchange_n(&g_stopAt, NULL, __ATOMIC_SEQ_CST) == stopAt)
        raise(SIGSTOP);
    if (fi)
        r = fstat((int)fi->fh, st) == 0 ? 0 : fail();
    else
        r = fstatat(g_base, rel(path), st, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : fail();
    if (r == 0 && g_fromNames && path) st->st_ino = strcmp(path, "/") == 0 ? 1 : nameNumber(path);
    return r;
}

static int lf_readlink(const char* path, char* buf, size_t size)
{
    pace("readlink", 0);
    const ssize_t n = readlinkat(g_base, rel(path), buf, size - 1);
    if (n < 0) return fail();
    buf[n] = 0;
    return 0;
}

static int lf_readdir(const char* path, void* buf, fuse_fill_dir_t fill, off_t off,
                      struct fuse_file_info* fi, enum fuse_readdir_flags flags)
{
    pace("readdir", 0);
    note("readdir", path);
    (void)off;
    (void)fi;
    (void)flags;
    const int fd = openat(g_base, rel(path), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return fail();
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return fail();
    }
    struct dirent* ent;
    pthread_mutex_lock(&g_slowLock);
    const int untyped = g_slow.untyped;
    pthread_mutex_unlock(&g_slowLock);
    while ((ent = readdir(dir)) != NULL) {
        struct stat st;
        memset(&st, 0, sizeof st);
        if (!untyped) st.st_mode = (mode_t)DTTOIF(ent->d_type);
        if (g_fromNames) {
            char full[4096];
            snprintf(full, sizeof full, "%s/%s", strcmp(path, "/") == 0 ? "" : path, ent->d_name);
            st.st_ino = nameNumber(full);
        }
        if (fill(buf, ent->d_name, &st, 0, 0)) break;
    }
    closedir(dir);
    return 0;
}

static int lf_mkdir(const char* path, mode_t mode)
{
    pace("mkdir", 0);
    return mkdirat(g_base, rel(path), mode) == 0 ? 0 : fail();
}

static int lf_unlink(const char* path)
{
    pace("unlink", 0);
    return unlinkat(g_base, rel(path), 0) == 0 ? 0 : fail();
}

static int lf_rmdir(const char* path)
{
    pace("rmdir", 0);
    return unlinkat(g_base, rel(path), AT_REMOVEDIR) == 0 ? 0 : fail();
}

static int lf_symlink(const char* to, const char* path)
{
    pace("symlink", 0);
    return symlinkat(to, g_base, rel(path)) == 0 ? 0 : fail();
}

static int lf_rename(const char* from, const char* to, unsigned int flags)
{
    pace("rename", 0);
    if (flags) return -EINVAL;
    return renameat(g_base, rel(from), g_base, rel(to)) == 0 ? 0 : fail();
}

static int lf_link(const char* from, const char* to)
{
    pace("link", 0);
    return linkat(g_base, rel(from), g_base, rel(to), 0) == 0 ? 0 : fail();
}

static int lf_chmod(const char* path, mode_t mode, struct fuse_file_info* fi)
{
    pace("chmod", 0);
    if (fi) return fchmod((int)fi->fh, mode) == 0 ? 0 : fail();
    return fchmodat(g_base, rel(path), mode, 0) == 0 ? 0 : fail();
}

static int lf_chown(const char* path, uid_t uid, gid_t gid, struct fuse_file_info* fi)
{
    pace("chown", 0);
    if (fi) return fchown((int)fi->fh, uid, gid) == 0 ? 0 : fail();
    return fchownat(g_base, rel(path), uid, gid, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : fail();
}

static int lf_truncate(const char* path, off_t size, struct fuse_file_info* fi)
{
    pace("truncate", 0);
    if (fi) return ftruncate((int)fi->fh, size) == 0 ? 0 : fail();
    const int fd = openat(g_base, rel(path), O_WRONLY);
    if (fd < 0) return fail();
    const int r = ftruncate(fd, size) == 0 ? 0 : fail();
    close(fd);
    return r;
}

static int lf_utimens(const char* path, const struct timespec tv[2], struct fuse_file_info* fi)
{
    pace("utimens", 0);
    if (fi) return futimens((int)fi->fh, tv) == 0 ? 0 : fail();
    return utimensat(g_base, rel(path), tv, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : fail();
}

static int lf_open(const char* path, struct fuse_file_info* fi)
{
    pace("open", 0);
    note("open", path);
    const int fd = openat(g_base, rel(path), fi->flags & ~(O_NOFOLLOW | O_EXCL | O_CREAT));
    if (fd < 0) return fail();
    fi->fh = (uint64_t)fd;
    return 0;
}

static int lf_create(const char* path, mode_t mode, struct fuse_file_info* fi)
{
    pace("create", 0);
    const int fd = openat(g_base, rel(path), fi->flags | O_CREAT, mode);
    if (fd < 0) return fail();
    fi->fh = (uint64_t)fd;
    return 0;
}

static int lf_read(const char* path, char* buf, size_t size, off_t off, struct fuse_file_info* fi)
{
    pace("read", 0);
    (void)path;
    const long long stopAt = __atomic_load_n(&g_stopReadAt, __ATOMIC_SEQ_CST);
    if (stopAt >= 0 && (long long)off + (long long)size > stopAt &&
        __atomic_exchange_n(&g_stopReadAt, -1LL, __ATOMIC_SEQ_CST) >= 0)
        raise(SIGSTOP);
    if (g_eioAt >= 0 && (long long)off + (long long)size > g_eioAt) return -EIO;
    const ssize_t n = pread((int)fi->fh, buf, size, off);
    return n < 0 ? fail() : (int)n;
}

static int lf_write(const char* path, const char* buf, size_t size, off_t off,
                    struct fuse_file_info* fi)
{
    pace("write", size);
    (void)path;
    const ssize_t n = pwrite((int)fi->fh, buf, size, off);
    return n < 0 ? fail() : (int)n;
}

static int lf_statfs(const char* path, struct statvfs* st)
{
    pace("statfs", 0);
    note("statfs", path);
    return fstatvfs(g_base, st) == 0 ? 0 : fail();
}

/* Each close of a descriptor: the store tells here what it could not keep. */
static int lf_flush(const char* path, struct fuse_file_info* fi)
{
    pace("flush", 0);
    (void)path;
    struct stat st;
    if (fstat((int)fi->fh, &st) != 0) return fail();
    return st.st_size > g_limit ? -ENOSPC : 0;
}

static int lf_release(const char* path, struct fuse_file_info* fi)
{
    pace("release", 0);
    (void)path;
    close((int)fi->fh);
    return 0;
}

static int lf_fsync(const char* path, int datasync, struct fuse_file_info* fi)
{
    pace("fsync", 0);
    (void)path;
    (void)datasync;
    (void)fi;
    return 0; /* the store answers only at close */
}

static int lf_access(const char* path, int mask)
{
    pace("access", 0);
    note("access", path);
    return faccessat(g_base, rel(path), mask, AT_EACCESS) == 0 ? 0 : fail();
}

static const struct fuse_operations kOperations = {
    .getattr = lf_getattr,
    .readlink = lf_readlink,
    .mkdir = lf_mkdir,
    .unlink = lf_unlink,
    .rmdir = lf_rmdir,
    .symlink = lf_symlink,
    .rename = lf_rename,
    .link = lf_link,
    .chmod = lf_chmod,
    .chown = lf_chown,
    .truncate = lf_truncate,
    .open = lf_open,
    .read = lf_read,
    .write = lf_write,
    .statfs = lf_statfs,
    .flush = lf_flush,
    .release = lf_release,
    .fsync = lf_fsync,
    .readdir = lf_readdir,
    .init = lf_init,
    .access = lf_access,
    .create = lf_create,
    .utimens = lf_utimens,
};

int main(int argc, char* argv[])
{
    if (argc > 1 && strcmp(argv[1], "--numbers-from-names") == 0) {
        g_fromNames = 1;
        argv[1] = argv[0];
        ++argv;
        --argc;
    }
    if (argc < 4) {
        fprintf(stderr,
                "usage: %s [--numbers-from-names] <backing folder> <limit> <mount point> "
                "[fuse options]\n",
                argv[0]);
        return 2;
    }
    g_base = open(argv[1], O_RDONLY | O_DIRECTORY);
    if (g_base < 0) {
        perror(argv[1]);
        return 1;
    }
    g_limit = atoll(argv[2]);
    const char* slow = getenv("QUORBIX_LATEFS_SLOW");
    if (slow && *slow) g_slowFile = slow;
    const char* log = getenv("QUORBIX_LATEFS_LOG");
    if (log && *log) g_log = open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    const char* stopAt = getenv("QUORBIX_LATEFS_STOP_AT");
    if (stopAt && *stopAt) g_stopAt = strdup(stopAt);
    const char* stopReadAt = getenv("QUORBIX_LATEFS_STOP_READ_AT");
    if (stopReadAt && *stopReadAt) g_stopReadAt = atoll(stopReadAt);
    const char* eioAt = getenv("QUORBIX_LATEFS_EIO_AT");
    if (eioAt && *eioAt) g_eioAt = atoll(eioAt);
    umask(0);
    argv[2] = argv[0];
    return fuse_main(argc - 2, argv + 2, &kOperations, NULL);
}
