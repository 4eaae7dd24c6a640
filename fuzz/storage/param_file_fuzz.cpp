// The parameter-file reader on any bytes, also with the checksum made right so that the block
// table is read: no crash, no read past the records.
#include <cstring>
#include <vector>

#include "FuzzDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzDevice fuzz;
    CDeviceObject* device = fuzz.Fresh("usb-fuzz/input0");
    snprintf(device->m_ParamFile.ParamFilePath, sizeof device->m_ParamFile.ParamFilePath, "%s0.param",
             fuzz.prefix.c_str());
    fuzz.Write(device->m_ParamFile.ParamFilePath, data, size);
    ValidateCtrlParam(device);
    if (size < sizeof(tagParamFileHeader)) return 0;
    std::vector<uint8_t> fixed(data, data + size);
    tagParamFileHeader header;
    memcpy(&header, fixed.data(), sizeof header);
    header.CheckSum = kParamCheckSumSeed;
    for (size_t i = sizeof header; i < size; ++i) header.CheckSum += fixed[i];
    memcpy(fixed.data(), &header, sizeof header);
    fuzz.Write(device->m_ParamFile.ParamFilePath, fixed.data(), fixed.size());
    if (ValidateCtrlParam(device) != 1) abort();
    return 0;
}
