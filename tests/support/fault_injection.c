// A fault-injection library for tests, loaded with LD_PRELOAD: it counts the process's calls
// of open (open, openat and their variants), write, fsync (and fdatasync), rename (rename,
// renameat, renameat2) and close, and makes the Nth call of one kind fail. Calls that the C
// library makes internally (fopen, fwrite, fclose) do not pass through here.
//
//   QUILLORY_FAULT_CALL=open|write|fsync|rename|close   the kind to fail (unset: only count)
//   QUILLORY_FAULT_AT=N                                 the Nth call of that kind, from 1
//   QUILLORY_FAULT_ERRNO=ENOSPC|EIO|EACCES              the error it fails with (default EIO)
//   QUILLORY_FAULT_ARM=PATH                             count only between two opens of PATH
//                                                       (the open itself passes through)
//   QUILLORY_FAULT_REPORT=PATH                          the counts, "open 12" a line, written
//                                                       at disarming or at exit
// A failed close still closes the descriptor, as the system's close does on EIO.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <sys/types.h>

enum Kind { Open, Write, Fsync, Rename, Close, Kinds };
static const char* const kindNames[Kinds] = {"open", "write", "fsync", "rename", "close"};

static pthread_once_t once = PTHREAD_ONCE_INIT;
static int chosenKind = -1;
static long failAt = 0;
static int failErrno = EIO;
static const char* armPath = NULL;
static atomic_int armed = 1;
static atomic_long counts[Kinds];

static int (*realOpen)(const char*, int, ...);
static int (*realOpenat)(int, const char*, int, ...);
static ssize_t (*realWrite)(int, const void*, size_t);
static int (*realClose)(int);

static void Setup(void) {
    realOpen = dlsym(RTLD_NEXT, "open");
    realOpenat = dlsym(RTLD_NEXT, "openat");
    realWrite = dlsym(RTLD_NEXT, "write");
    realClose = dlsym(RTLD_NEXT, "close");
    const char* call = getenv("QUILLORY_FAULT_CALL");
    for (int kind = 0; call && kind < Kinds; ++kind) {
        if (strcmp(call, kindNames[kind]) == 0) chosenKind = kind;
    }
    const char* at = getenv("QUILLORY_FAULT_AT");
    failAt = at ? atol(at) : 0;
    const char* error = getenv("QUILLORY_FAULT_ERRNO");
    if (error && strcmp(error, "ENOSPC") == 0) failErrno = ENOSPC;
    if (error && strcmp(error, "EACCES") == 0) failErrno = EACCES;
    armPath = getenv("QUILLORY_FAULT_ARM");
    if (armPath && armPath[0] != '\0') atomic_store(&armed, 0);
}

static void Report(void) {
    const char* path = getenv("QUILLORY_FAULT_REPORT");
    if (!path || !realOpen) return;
    int fd = realOpen(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    char text[256];
    int length = 0;
    for (int kind = 0; kind < Kinds; ++kind) {
        length += snprintf(text + length, sizeof text - (size_t)length, "%s %ld\n", kindNames[kind],
                           atomic_load(&counts[kind]));
    }
    if (realWrite(fd, text, (size_t)length) < 0) {
    }
    realClose(fd);
}

__attribute__((destructor)) static void AtExit(void) {
    if (!armPath || armPath[0] == '\0') Report();
}

// Whether this call is the one to fail; counts it when counting.
static int Fails(enum Kind kind) {
    pthread_once(&once, Setup);
    if (!atomic_load(&armed)) return 0;
    long number = atomic_fetch_add(&counts[kind], 1) + 1;
    if ((int)kind != chosenKind || number != failAt) return 0;
    errno = failErrno;
    return 1;
}

// An open of the arming path switches counting on, and the next one off.
static int IsArming(const char* path) {
    pthread_once(&once, Setup);
    if (!armPath || armPath[0] == '\0' || !path || strcmp(path, armPath) != 0) return 0;
    if (atomic_load(&armed)) {
        atomic_store(&armed, 0);
        Report();
    } else {
        atomic_store(&armed, 1);
    }
    return 1;
}

static mode_t ModeOf(int flags, va_list arguments) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(arguments, int) : 0;
}

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    if (!IsArming(path) && Fails(Open)) return -1;
    return realOpen(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    if (!IsArming(path) && Fails(Open)) return -1;
    return realOpen(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    if (!IsArming(path) && Fails(Open)) return -1;
    return realOpenat(folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    if (!IsArming(path) && Fails(Open)) return -1;
    return realOpenat(folder, path, flags, mode);
}

int __open_2(const char* path, int flags) { return open(path, flags); }
int __open64_2(const char* path, int flags) { return open(path, flags); }
int __openat_2(int folder, const char* path, int flags) { return openat(folder, path, flags); }
int __openat64_2(int folder, const char* path, int flags) { return openat(folder, path, flags); }

ssize_t write(int fd, const void* data, size_t size) {
    if (Fails(Write)) return -1;
    return realWrite(fd, data, size);
}

int fsync(int fd) {
    static int (*real)(int);
    if (!real) real = dlsym(RTLD_NEXT, "fsync");
    if (Fails(Fsync)) return -1;
    return real(fd);
}

int fdatasync(int fd) {
    static int (*real)(int);
    if (!real) real = dlsym(RTLD_NEXT, "fdatasync");
    if (Fails(Fsync)) return -1;
    return real(fd);
}

int rename(const char* from, const char* to) {
    static int (*real)(const char*, const char*);
    if (!real) real = dlsym(RTLD_NEXT, "rename");
    if (Fails(Rename)) return -1;
    return real(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
    static int (*real)(int, const char*, int, const char*);
    if (!real) real = dlsym(RTLD_NEXT, "renameat");
    if (Fails(Rename)) return -1;
    return real(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) {
    static int (*real)(int, const char*, int, const char*, unsigned int);
    if (!real) real = dlsym(RTLD_NEXT, "renameat2");
    if (Fails(Rename)) return -1;
    return real(fromFolder, from, toFolder, to, flags);
}

int close(int fd) {
    pthread_once(&once, Setup);
    int failing = Fails(Close);
    int result = realClose(fd);
    if (failing) {
        errno = failErrno;
        return -1;
    }
    return result;
}
