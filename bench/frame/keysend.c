/* The persistent key sender of the frame benchmark: one X connection for
 * the whole run, keys sent through XTEST to the focused window.
 *
 *   keysend climb LEVEL   plays the sweep maze (tests/record/level.map.dat)
 *                         from a new game (F2) up to LEVEL, closing each
 *                         level's message box with Return, then goes to and fro
 *   keysend climb LEVEL blind   the same where the focus does not tell when
 *                         a box opens (a Wayland compositor's one X window):
 *                         Return a while after each sweep
 *   keysend fro           only goes to and fro
 *
 * The sweep presses every arrow while the runner stands at a wall and sends
 * it straight to the next wall, so a key that comes late costs time, never
 * the way: each run waits for its cells at the level's tick, plus two
 * ticks and a margin. To and fro the runner walks row 7 of that maze, whose
 * dots the first two runs ate, from wall to wall: 20 cells, then the other
 * way, one run every 100 ms. Prints "level N" as each level begins and
 * "fro" when it starts going to and fro; ends on SIGTERM. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static volatile sig_atomic_t stop;
static void onTerm(int sig)
{
    (void)sig;
    stop = 1;
}

static Display *dpy;

static void sleepMs(long ms)
{
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    while (!stop && nanosleep(&t, &t) != 0) {
    }
}

static void key(KeySym sym)
{
    KeyCode code = XKeysymToKeycode(dpy, sym);
    XTestFakeKeyEvent(dpy, code, True, 0);
    XTestFakeKeyEvent(dpy, code, False, 0);
    XFlush(dpy);
}

static Window focused(void)
{
    Window w;
    int revert;
    XGetInputFocus(dpy, &w, &revert);
    return w;
}

/* The tick at LEVEL: 100 ms up to level 3, then 10 ms less every fourth level, never below 2. */
static int tickMs(int level)
{
    int ms = level < 4 ? 100 : 102 - 10 * (level / 4);
    return ms < 2 ? 2 : ms;
}

static void run(KeySym sym, int cells, int level)
{
    key(sym);
    /* The clock shows the ticks of one display frame together. */
    sleepMs((long)(cells + 2) * tickMs(level) + 17 + 60);
}

struct Run {
    KeySym sym;
    int cells;
};
static const struct Run sweep[] = {
    {XK_Up, 1},     {XK_Right, 10}, {XK_Left, 20},  {XK_Down, 3}, {XK_Right, 20}, {XK_Up, 1},
    {XK_Left, 20},  {XK_Down, 1},   {XK_Right, 20}, {XK_Down, 3}, {XK_Left, 20},  {XK_Up, 1},
    {XK_Right, 20}, {XK_Down, 1},   {XK_Left, 20},  {XK_Down, 3}, {XK_Right, 20}, {XK_Up, 1},
    {XK_Left, 20},  {XK_Up, 3},     {XK_Right, 20}, {XK_Up, 3},   {XK_Left, 20},  {XK_Up, 6},
    {XK_Right, 20}, {XK_Up, 3},     {XK_Left, 20},  {XK_Down, 1}, {XK_Right, 20},
};

int main(int argc, char **argv)
{
    if (argc < 2 || (strcmp(argv[1], "climb") != 0 && strcmp(argv[1], "fro") != 0)) {
        fprintf(stderr, "usage: keysend climb LEVEL | keysend fro\n");
        return 2;
    }
    int target = argc > 2 ? atoi(argv[2]) : 1;
    const int blind = argc > 3 && strcmp(argv[3], "blind") == 0;
    signal(SIGTERM, onTerm);
    signal(SIGINT, onTerm);
    dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "keysend: cannot open the display\n");
        return 1;
    }
    int level = 1;
    if (strcmp(argv[1], "climb") == 0) {
        const Window game = focused();
        key(XK_F2);
        sleepMs(300);
        while (!stop && level < target) {
            printf("level %d\n", level);
            fflush(stdout);
            for (size_t i = 0; i < sizeof sweep / sizeof sweep[0] && !stop; ++i)
                run(sweep[i].sym, sweep[i].cells, level);
            if (blind) {
                sleepMs(1500);
                key(XK_Return);
                sleepMs(1000);
                ++level;
                continue;
            }
            /* The level's message box takes the focus; Return closes it. */
            int waited = 0;
            while (!stop && focused() == game && waited < 5000) {
                sleepMs(20);
                waited += 20;
            }
            if (focused() == game) {
                fprintf(stderr, "keysend: no message box after the sweep of level %d\n", level);
                return 1;
            }
            sleepMs(200);
            key(XK_Return);
            waited = 0;
            while (!stop && focused() != game && waited < 5000) {
                sleepMs(20);
                waited += 20;
            }
            if (focused() != game) {
                fprintf(stderr, "keysend: the message box of level %d stays open\n", level);
                return 1;
            }
            sleepMs(100);
            ++level;
        }
        printf("level %d\n", level);
        fflush(stdout);
    }
    /* Row 7: up from the start, right to the wall, left to the other. */
    run(XK_Up, 1, level);
    run(XK_Right, 10, level);
    run(XK_Left, 20, level);
    printf("fro\n");
    fflush(stdout);
    for (int i = 0; !stop; ++i) {
        key(i % 2 ? XK_Left : XK_Right);
        sleepMs(100);
    }
    XCloseDisplay(dpy);
    return 0;
}
