#pragma once

// What any read or durable write of a whole file must do at least: the benchmarks' floor.
#include <QByteArray>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Open, read the whole file, close.
inline QByteArray readWholeFile(const QByteArray& native)
{
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    ::fstat(fd, &st);
    QByteArray contents(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    ssize_t n;
    while ((n = ::read(fd, contents.data() + filled, size_t(contents.size() - filled))) > 0)
        filled += n;
    ::close(fd);
    contents.truncate(filled);
    return contents;
}

// A temporary file in `folder` beside the file, write, fsync, rename over the file, fsync the folder.
inline void replaceWholeFile(const QByteArray& native, const QByteArray& folder, const QByteArray& contents)
{
    QByteArray temp = native + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    const char* data = contents.constData();
    for (qsizetype left = contents.size(); left > 0;) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n <= 0)
            break;
        data += n;
        left -= n;
    }
    ::fsync(fd);
    ::close(fd);
    ::rename(temp.constData(), native.constData());
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(folderFd);
    ::close(folderFd);
}
