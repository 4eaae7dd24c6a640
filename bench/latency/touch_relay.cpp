// touch-relay: the floor for the touch latency. Reads report 4 touches from a hidraw node and
// writes the equivalent multi-touch frame to its own uinput device "Touch Relay", one write()
// per report, with nothing in between.
#include <fcntl.h>
#include <linux/input.h>
#include <linux/uinput.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// The handler does nothing but set this flag, and the relay loop tests it before each read.
volatile sig_atomic_t g_Stop = 0;
void OnStop(int) { g_Stop = 1; }

// Enables the axis and records its maximum in dev; the minimum stays 0 from the zeroed struct. The
// range reaches the kernel only when CreateDevice writes dev, so call this before that write.
void Axis(int fd, uinput_user_dev& dev, int code, int max) {
    ioctl(fd, UI_SET_ABSBIT, code);
    dev.absmax[code] = max;
}

int CreateDevice() {
    int fd = open("/dev/uinput", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    uinput_user_dev dev{};
    std::snprintf(dev.name, sizeof(dev.name), "Touch Relay");
    dev.id.bustype = BUS_VIRTUAL;
    ioctl(fd, UI_SET_EVBIT, EV_ABS);
    ioctl(fd, UI_SET_EVBIT, EV_KEY);
    ioctl(fd, UI_SET_KEYBIT, BTN_TOUCH);
    for (int code : {ABS_X, ABS_Y, ABS_MT_POSITION_X, ABS_MT_POSITION_Y}) Axis(fd, dev, code, 2047);
    Axis(fd, dev, ABS_MT_SLOT, 20);
    Axis(fd, dev, ABS_MT_TRACKING_ID, 20);
    // The order matters: event bits and ranges first, then the description, then UI_DEV_CREATE,
    // which fixes the device's capabilities.
    if (write(fd, &dev, sizeof(dev)) != static_cast<ssize_t>(sizeof(dev)) || ioctl(fd, UI_DEV_CREATE) < 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: touch-relay HIDRAW\n", stderr);
        return 2;
    }
    struct sigaction stop {};
    // The flags stay zero, without SA_RESTART, so a signal makes a blocked read fail with EINTR
    // and the loop gets to test g_Stop.
    stop.sa_handler = OnStop;
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    const int in = open(argv[1], O_RDONLY | O_CLOEXEC);
    const int out = CreateDevice();
    if (in < 0 || out < 0) {
        std::fprintf(stderr, "touch-relay: %s\n", std::strerror(errno));
        return 1;
    }
    while (!g_Stop) {
        unsigned char report[65];
        const ssize_t n = read(in, report, sizeof(report));
        // Bytes 0 to 5 are used below, so anything shorter is skipped, as is the -1 of an
        // interrupted read.
        if (n < 6 || report[0] != 0x04) continue;
        // Bit 0 is the touch state and bits 2 to 6 the contact id: 0x0D gives id 3, touching.
        const int id = (report[1] >> 2) & 0x1F;
        const int touching = report[1] & 1;
        const int x = report[2] | report[3] << 8;
        const int y = report[4] | report[5] << 8;
        // The slot comes first because the multi-touch values after it apply to the selected slot.
        // Tracking id -1 ends the contact, and SYN_REPORT closes the frame.
        const input_event frame[] = {
            {{}, EV_ABS, ABS_MT_SLOT, id},
            {{}, EV_ABS, ABS_MT_TRACKING_ID, touching ? id : -1},
            {{}, EV_ABS, ABS_MT_POSITION_X, x},
            {{}, EV_ABS, ABS_MT_POSITION_Y, y},
            {{}, EV_ABS, ABS_X, x},
            {{}, EV_ABS, ABS_Y, y},
            {{}, EV_KEY, BTN_TOUCH, touching},
            {{}, EV_SYN, SYN_REPORT, 0},
        };
        if (write(out, frame, sizeof(frame)) < 0 && errno != EINTR) break;
    }
    ioctl(out, UI_DEV_DESTROY);
    close(out);
    close(in);
    return 0;
}
