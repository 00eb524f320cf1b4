#pragma once
// A file descriptor that is closed when its holder goes: the one owner of
// every descriptor the platform layer keeps open across calls.
#include <dirent.h>
#include <unistd.h>

namespace plat {

class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : m_fd(other.release()) {}
    Fd& operator=(Fd&& other) noexcept
    {
        if (this != &other) reset(other.release());
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1)
    {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }

  private:
    int m_fd = -1;
};

// A folder's reading (opendir, fdopendir), closed when its holder goes: a
// step given up on ends in the middle of one with an exception (stalls.h),
// and a reading left open would keep its drive busy (an unmount refused).
class DirStream {
  public:
    explicit DirStream(DIR* dir = nullptr) : m_dir(dir) {}
    ~DirStream()
    {
        if (m_dir) ::closedir(m_dir);
    }
    DirStream(DirStream&& other) noexcept : m_dir(other.m_dir) { other.m_dir = nullptr; }
    DirStream(const DirStream&) = delete;
    DirStream& operator=(const DirStream&) = delete;
    DirStream& operator=(DirStream&&) = delete;

    DIR* get() const { return m_dir; }

  private:
    DIR* m_dir;
};

} // namespace plat
