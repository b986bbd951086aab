// Loaded into the program (LD_PRELOAD) to make the close of every file open
// for writing fail, after it is closed, as NFS tells a write that failed, or
// a quota that ran out, only at the close.
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>

extern "C" int close(int fd) {
  using Close = int (*)(int);
  static const Close real = reinterpret_cast<Close>(::dlsym(RTLD_NEXT, "close"));
  const int flags = ::fcntl(fd, F_GETFL);
  const int closed = real(fd);
  if (closed != 0 || flags < 0 || (flags & O_ACCMODE) != O_WRONLY) return closed;
  errno = EIO;
  return -1;
}
