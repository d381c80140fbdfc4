/* Times a program's start to its first window painted on the X display:
     map_watch PROGRAM [ARGS...]
   prints "<milliseconds> <width> <height>" and ends the program. The time is that of the last
   drawing into the program's first top-level window before it has been quiet for a while, as
   the server's damage reports tell it; the clock starts right before the fork, so a program
   and its floor are timed in exactly the same way. */
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

/* A first paint that pauses longer than this counts as finished. */
static const int kQuietMs = 300;
static const double kGiveUpMs = 30000;

static double nowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    int damageEvent, damageError;
    if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        fprintf(stderr, "map_watch: no display with the DAMAGE extension\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    double start = nowMs();
    pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    /* Every window is watched from its creation, so that no drawing after the map can be
       missed; the one that counts is the first to be mapped (toolkits create hidden helper
       windows first). */
    Window window = None;
    double painted = -1;
    for (;;) {
        if (!XPending(display)) {
            struct pollfd fd = {ConnectionNumber(display), POLLIN, 0};
            int quiet = painted >= 0 ? kQuietMs : 1000;
            if (poll(&fd, 1, quiet) == 0 && painted >= 0)
                break;
            if (nowMs() - start > kGiveUpMs)
                break;
            if (!XPending(display))
                continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == CreateNotify && !event.xcreatewindow.override_redirect) {
            XDamageCreate(display, event.xcreatewindow.window, XDamageReportRawRectangles);
            XFlush(display);
        } else if (event.type == MapNotify && window == None && !event.xmap.override_redirect) {
            window = event.xmap.window;
        } else if (event.type == damageEvent + XDamageNotify &&
                   ((XDamageNotifyEvent*)&event)->drawable == window) {
            painted = nowMs();
        }
    }
    int status = 1;
    if (painted >= 0) {
        XWindowAttributes attributes;
        XGetWindowAttributes(display, window, &attributes);
        printf("%.2f %d %d\n", painted - start, attributes.width, attributes.height);
        status = 0;
    } else {
        fprintf(stderr, "map_watch: %s painted no window\n", argv[1]);
    }
    kill(child, SIGKILL);
    waitpid(child, NULL, 0);
    XCloseDisplay(display);
    return status;
}
