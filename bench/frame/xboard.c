/* The floor of the frame benchmark: a plain Xlib client that draws what the
 * game draws while its runner goes to and fro on one row of the board, and
 * nothing else. A 422 x 342 window shows a 440 x 360 image of 20-pixel cells;
 * a wake-up every 16 ms (a timerfd, as the game's display frame) moves the
 * runner one cell per 2 ms tick of the time since the last wake-up, in the
 * direction of the last arrow key, between the walls at columns 0 and 20 of
 * row 7, and sends the run of cells it crossed in one XPutImage, then
 * flushes. One poll a wake-up. Ends on SIGTERM or when the window closes. */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

enum { Cell = 20, Cols = 22, Rows = 18, W = Cols * Cell, H = Rows * Cell, Row = 7, FrameMs = 16, TickMs = 2 };

static volatile sig_atomic_t stop;
static void onTerm(int sig)
{
    (void)sig;
    stop = 1;
}

static uint32_t pixels[W * H];

static void fillCell(int col, int row, uint32_t rgb, int runner)
{
    for (int y = 0; y < Cell; ++y)
        for (int x = 0; x < Cell; ++x) {
            uint32_t c = 0xFF000000u;
            if (runner) {
                const int dx = 2 * x - 19, dy = 2 * y - 19;
                if (dx * dx + dy * dy <= 19 * 19 && dx * dx + dy * dy >= 15 * 15)
                    c = rgb;
            } else if (y == 0 || y == 2 || y == 17 || y == 19) {
                c = rgb;
            }
            pixels[(row * Cell + y) * W + col * Cell + x] = c;
        }
}

static long long nowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

int main(void)
{
    signal(SIGTERM, onTerm);
    signal(SIGINT, onTerm);
    Display *dpy = XOpenDisplay(NULL);
    if (!dpy)
        return 1;
    const int screen = DefaultScreen(dpy);
    Window win = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 0, 0, 422, 342, 0, 0, BlackPixel(dpy, screen));
    XStoreName(dpy, win, "xboard");
    XSelectInput(dpy, win, ExposureMask | KeyPressMask | StructureNotifyMask);
    Atom wmDelete = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(dpy, win, &wmDelete, 1);
    XMapWindow(dpy, win);
    GC gc = XCreateGC(dpy, win, 0, NULL);
    XSetGraphicsExposures(dpy, gc, False);
    XImage *image = XCreateImage(dpy, DefaultVisual(dpy, screen), 24, ZPixmap, 0, (char *)pixels, W, H, 32, W * 4);

    /* Walls everywhere but the runner's row. */
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c)
            fillCell(c, r, r == Row ? 0xFF000000u : 0xFF0000FFu, 0);
    int col = 10, dir = 0;
    fillCell(col, Row, 0xFFFFFF00u, 1);

    const int tfd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    struct itimerspec period = {{0, FrameMs * 1000000L}, {0, FrameMs * 1000000L}};
    timerfd_settime(tfd, 0, &period, NULL);
    struct pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {tfd, POLLIN, 0}};
    long long last = nowMs(), ticks = 0;
    XFlush(dpy);
    while (!stop) {
        if (poll(fds, 2, -1) < 0)
            continue;
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type == Expose && e.xexpose.count == 0) {
                XPutImage(dpy, win, gc, image, 0, 0, 0, 0, 418 + 2, 338 + 2);
            } else if (e.type == KeyPress) {
                const KeySym sym = XLookupKeysym(&e.xkey, 0);
                dir = sym == XK_Left ? -1 : sym == XK_Right ? 1 : dir;
            } else if (e.type == ClientMessage && (Atom)e.xclient.data.l[0] == wmDelete) {
                stop = 1;
            }
        }
        if (fds[1].revents & POLLIN) {
            uint64_t expiries;
            if (read(tfd, &expiries, sizeof expiries) != sizeof expiries)
                continue;
            const long long now = nowMs();
            ticks += (now - last) / TickMs;
            last += (now - last) / TickMs * TickMs;
            const int from = col;
            for (; ticks > 0; --ticks) {
                const int to = col + dir;
                if (dir != 0 && to >= 0 && to <= 20)
                    col = to;
            }
            if (col != from) {
                fillCell(from, Row, 0xFF000000u, 0);
                fillCell(col, Row, 0xFFFFFF00u, 1);
                const int left = from < col ? from : col, right = from < col ? col : from;
                const int x = left * Cell, w = (right - left + 1) * Cell;
                XPutImage(dpy, win, gc, image, x, Row * Cell, x + 2, Row * Cell + 2, w > 418 - x ? 418 - x : w, Cell);
                XFlush(dpy);
            }
        }
    }
    image->data = NULL;
    XDestroyImage(image);
    XCloseDisplay(dpy);
    return 0;
}
