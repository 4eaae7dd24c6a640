// tone-listen NAME: a uinput device that takes console tones (EV_SND/SND_TONE). Prints
// "ready" once its event node exists, then "tone HZ at MS" for every tone the kernel sends
// it (MS: milliseconds since the first tone), until SIGTERM or SIGINT.
#include <fcntl.h>
#include <linux/uinput.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

volatile sig_atomic_t g_Stop = 0;
void OnStop(int) { g_Stop = 1; }

int MakeDevice(const char* name) {
    int fd = open("/dev/uinput", O_RDWR | O_CLOEXEC);
    if (fd < 0) return -1;
    uinput_setup setup{};
    setup.id.bustype = BUS_VIRTUAL;
    std::snprintf(setup.name, sizeof setup.name, "%s", name);
    if (ioctl(fd, UI_SET_EVBIT, EV_SND) < 0 || ioctl(fd, UI_SET_SNDBIT, SND_TONE) < 0 ||
        ioctl(fd, UI_DEV_SETUP, &setup) < 0 || ioctl(fd, UI_DEV_CREATE) < 0) {
        close(fd);
        return -1;
    }
    return fd;
}

long long Millis(const input_event& ev) {
    return static_cast<long long>(ev.input_event_sec) * 1000 + ev.input_event_usec / 1000;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tone-listen NAME\n");
        return 2;
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    struct sigaction action = {};
    action.sa_handler = OnStop;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    int fd = MakeDevice(argv[1]);
    if (fd < 0) {
        std::fprintf(stderr, "tone-listen: no uinput device: %s\n", std::strerror(errno));
        return 1;
    }
    char sysname[64] = {};
    // The kernel's handlers (the console's among them) attach once the device is registered.
    for (int i = 0; i < 500 && ioctl(fd, UI_GET_SYSNAME(sizeof sysname), sysname) < 0; ++i) usleep(10000);
    std::printf("ready\n");
    long long first = -1;
    while (!g_Stop) {
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, -1) <= 0) continue;
        input_event ev{};
        if (read(fd, &ev, sizeof ev) != static_cast<ssize_t>(sizeof ev)) continue;
        if (ev.type != EV_SND || ev.code != SND_TONE) continue;
        if (first < 0) first = Millis(ev);
        std::printf("tone %d at %lld\n", ev.value, Millis(ev) - first);
    }
    ioctl(fd, UI_DEV_DESTROY);
    close(fd);
    return 0;
}
