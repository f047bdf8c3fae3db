// Preloaded into a test's child process: refuses or records the system calls a write makes, as a
// file system that refuses them would, or as a trace would show them. TARVIK_SHIM_REFUSE names the
// calls to refuse ("fchown", "fchmod", "tmpfile": open with O_TMPFILE), each with EPERM;
// TARVIK_SHIM_LOG names a file that gets one line per rename, link and flush, with the file's name.
// TARVIK_SHIM_PAUSE names a file: the first fchown (or, with TARVIK_SHIM_PAUSE_AT=sleep, the first
// sleep) creates NAME.paused, then waits until NAME exists, so that a test can act while a process
// is between two of its steps. TARVIK_SHIM_KILL_AT=N kills the process as it enters its Nth call
// that changes or flushes a file (write, ftruncate, fallocate, fsync, fdatasync), as a kill at
// that moment would.
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool refused(const char* call)
{
    const char* list = std::getenv("TARVIK_SHIM_REFUSE");
    return list && std::strstr(list, call);
}

void record(const char* what, const char* name)
{
    const char* log = std::getenv("TARVIK_SHIM_LOG");
    if (!log)
        return;
    if (FILE* file = std::fopen(log, "a")) {
        std::fprintf(file, "%s %s\n", what, name);
        std::fclose(file);
    }
}

template <typename Function> Function real(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

int openWith(const char* name, const char* path, int flags, va_list args)
{
    const mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
    if ((flags & O_TMPFILE) == O_TMPFILE && refused("tmpfile")) {
        errno = EPERM;
        return -1;
    }
    return real<int (*)(const char*, int, ...)>(name)(path, flags, mode);
}

void killAtCall()
{
    static long calls = 0;
    const char* at = std::getenv("TARVIK_SHIM_KILL_AT");
    if (at && ++calls == std::atol(at))
        ::kill(::getpid(), SIGKILL);
}

void pauseOnce(const char* call)
{
    static bool paused = false;
    const char* resume = std::getenv("TARVIK_SHIM_PAUSE");
    const char* at = std::getenv("TARVIK_SHIM_PAUSE_AT");
    if (paused || !resume || std::strcmp(at ? at : "fchown", call) != 0)
        return;
    paused = true;
    char marker[4096];
    std::snprintf(marker, sizeof marker, "%s.paused", resume);
    if (FILE* file = std::fopen(marker, "w"))
        std::fclose(file);
    while (::access(resume, F_OK) != 0)
        ::usleep(1000);
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int fd = openWith("open", path, flags, args);
    va_end(args);
    return fd;
}

int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const int fd = openWith("open64", path, flags, args);
    va_end(args);
    return fd;
}

int fchown(int fd, uid_t uid, gid_t gid)
{
    pauseOnce("fchown");
    if (refused("fchown")) {
        errno = EPERM;
        return -1;
    }
    return real<int (*)(int, uid_t, gid_t)>("fchown")(fd, uid, gid);
}

int fchmod(int fd, mode_t mode)
{
    if (refused("fchmod")) {
        errno = EPERM;
        return -1;
    }
    return real<int (*)(int, mode_t)>("fchmod")(fd, mode);
}

int nanosleep(const struct timespec* duration, struct timespec* left)
{
    pauseOnce("sleep");
    return real<int (*)(const struct timespec*, struct timespec*)>("nanosleep")(duration, left);
}

int clock_nanosleep(clockid_t clock, int flags, const struct timespec* duration, struct timespec* left)
{
    pauseOnce("sleep");
    return real<int (*)(clockid_t, int, const struct timespec*, struct timespec*)>("clock_nanosleep")(clock, flags,
                                                                                                      duration, left);
}

ssize_t write(int fd, const void* data, size_t size)
{
    killAtCall();
    return real<ssize_t (*)(int, const void*, size_t)>("write")(fd, data, size);
}

int ftruncate(int fd, off_t length)
{
    killAtCall();
    return real<int (*)(int, off_t)>("ftruncate")(fd, length);
}

int ftruncate64(int fd, off_t length)
{
    killAtCall();
    return real<int (*)(int, off_t)>("ftruncate64")(fd, length);
}

int fallocate(int fd, int mode, off_t offset, off_t length)
{
    killAtCall();
    return real<int (*)(int, int, off_t, off_t)>("fallocate")(fd, mode, offset, length);
}

int fallocate64(int fd, int mode, off_t offset, off_t length)
{
    killAtCall();
    return real<int (*)(int, int, off_t, off_t)>("fallocate64")(fd, mode, offset, length);
}

int fdatasync(int fd)
{
    killAtCall();
    return real<int (*)(int)>("fdatasync")(fd);
}

int fsync(int fd)
{
    killAtCall();
    char self[64];
    char name[4096] = {};
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    const ssize_t size = ::readlink(self, name, sizeof name - 1);
    struct stat st;
    const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    const int result = real<int (*)(int)>("fsync")(fd);
    if (size > 0)
        record(folder ? "flush-folder" : "flush", name);
    return result;
}

int rename(const char* from, const char* to)
{
    const int result = real<int (*)(const char*, const char*)>("rename")(from, to);
    if (result == 0)
        record("rename", to);
    return result;
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    const int result =
        real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(fromFolder, from, toFolder, to, flags);
    if (result == 0)
        record("rename", to);
    return result;
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    const int result =
        real<int (*)(int, const char*, int, const char*, int)>("linkat")(fromFolder, from, toFolder, to, flags);
    if (result == 0)
        record("link", to);
    return result;
}
}
