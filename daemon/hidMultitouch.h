// Registration of the maker's USB controllers with the kernel's hid-multitouch driver.
#ifndef TOVINIX_DAEMON_HIDMULTITOUCH_H
#define TOVINIX_DAEMON_HIDMULTITOUCH_H

constexpr char kMultitouchDriverDir[] = "/sys/module/hid_multitouch/drivers/hid:hid-multitouch/";
constexpr char kMultitouchNewId[] = "/sys/module/hid_multitouch/drivers/hid:hid-multitouch/new_id";
constexpr char kUsbDevicesDir[] = "/sys/bus/usb/devices/";
constexpr char kModprobePath[] = "/sbin/modprobe";

void ProbeMultiModule();
void CheckUSBListToModule();
// 1 when the driver already holds a device of this vendor and product (four hex digits each).
int IsPidExisted(const char* vendor, const char* product);
void AddMultiModule(const char* vendor, const char* product);

// True for a driver entry "BBBB:VVVV:PPPP.NNNN" of this vendor and product (case ignored).
bool MultitouchEntryMatches(const char* entry, const char* vendor, const char* product);

#endif
