/* A counting allocator for the frame benchmark, preloaded into the game
 * (LD_PRELOAD): counts the calls of malloc, calloc, realloc and the aligned
 * allocations, per thread kind (the main thread and all others), and on
 * SIGUSR1 writes the counts so far to the file named by MALLOCS_OUT:
 * "main N other M". The benchmark takes two such readings a span apart. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

extern void *__libc_malloc(size_t);
extern void *__libc_calloc(size_t, size_t);
extern void *__libc_realloc(void *, size_t);
extern void *__libc_memalign(size_t, size_t);

static atomic_long onMain, onOthers;
static pid_t mainThread;

static void count(void)
{
    if (mainThread == 0 || syscall(SYS_gettid) == mainThread)
        atomic_fetch_add_explicit(&onMain, 1, memory_order_relaxed);
    else
        atomic_fetch_add_explicit(&onOthers, 1, memory_order_relaxed);
}

void *malloc(size_t n)
{
    count();
    return __libc_malloc(n);
}
void *calloc(size_t n, size_t m)
{
    count();
    return __libc_calloc(n, m);
}
void *realloc(void *p, size_t n)
{
    count();
    return __libc_realloc(p, n);
}
void *memalign(size_t a, size_t n)
{
    count();
    return __libc_memalign(a, n);
}
void *aligned_alloc(size_t a, size_t n)
{
    count();
    return __libc_memalign(a, n);
}
int posix_memalign(void **p, size_t a, size_t n)
{
    count();
    *p = __libc_memalign(a, n);
    return *p ? 0 : 12;
}

static void report(int sig)
{
    (void)sig;
    const char *path = getenv("MALLOCS_OUT");
    if (!path)
        return;
    char line[96];
    const int len = snprintf(line, sizeof line, "main %ld other %ld\n", atomic_load(&onMain), atomic_load(&onOthers));
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
        if (write(fd, line, (size_t)len) < 0) {
        }
        close(fd);
    }
}

__attribute__((constructor)) static void start(void)
{
    mainThread = (pid_t)syscall(SYS_gettid);
    signal(SIGUSR1, report);
}
