// One device object without its thread for a whole fuzzing run, with its files in a scratch
// directory.
#ifndef TOVINIX_FUZZ_STORAGE_FUZZDEVICE_H
#define TOVINIX_FUZZ_STORAGE_FUZZDEVICE_H

#include <stdlib.h>

#include <cstdio>
#include <string>

#include "DebugPrint.h"
#include "DetachedDevice.h"
#include "device.h"

// Keeps one device for a whole run, with its files in a scratch directory, and hands it out reset
// for each input. Fresh comes before each use of the device, while Write and Read place files and
// fetch them back. The device points at `paths`, which points into this object's own strings, so
// the object must stay in place as long as the device is used.
struct FuzzDevice {
    FuzzDevice() {
        DebugLevel = 0;
        // mkdtemp replaces the X's in place, so this must be a writable array.
        char pattern[] = "/tmp/tovinix-fuzz.XXXXXX";
        dir = mkdtemp(pattern) ? pattern : "/tmp";
        settings = dir + "/TovinixL.ini";
        temp = dir + "/TovinixL.tmp";
        prefix = dir + "/Tovinix";
        paths = tagStoragePaths{settings.c_str(), temp.c_str(), prefix.c_str()};
        param.DeviceNums = 1;
        device = DetachedDevice(param).release();
        device->m_pStoragePaths = &paths;
    }
    // The defaults of a controller's set-up.
    CDeviceObject* Fresh(const char* address) {
        device->DevInterface = kDevInterfaceUSB;
        device->InitDeviceParam();
        device->InitDefaults();
        snprintf(device->Physical_Address, sizeof device->Physical_Address, "%s", address);
        // Drops a path that the previous input may have set.
        device->m_ParamFile.ParamFilePath[0] = '\0';
        return device;
    }
    void Write(const std::string& path, const uint8_t* data, size_t size) {
        FILE* file = fopen(path.c_str(), "wb");
        if (!file) abort();
        // fwrite returns 0 for a zero size, so empty data skips it and leaves an empty file.
        if (size && fwrite(data, size, 1, file) != 1) abort();
        fclose(file);
    }
    std::string Read(const std::string& path) {
        std::string text;
        FILE* file = fopen(path.c_str(), "rb");
        // A file that can't be opened reads as empty text.
        if (!file) return text;
        char chunk[4096];
        size_t got;
        while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
        fclose(file);
        return text;
    }

    std::string dir, settings, temp, prefix;
    tagStoragePaths paths{};
    tagDaemonParam param{};
    CDeviceObject* device;
};

#endif
