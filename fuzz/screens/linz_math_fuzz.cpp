// Arbitrary corners and points through the linearization maths: the map stays within its
// saturation bounds, an interpolated point stays within its cell's corner values, and a whole
// run's corrections fit one signed byte. Sanitizers catch overflow and out-of-range casts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "linzmath.h"

namespace {

// Reads little-endian values from the input, zero once it runs out.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint32_t Next(int bytes) {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(at < size ? data[at++] : 0) << (8 * i);
        return value;
    }
    int16_t Short() { return static_cast<int16_t>(Next(2)); }
    int32_t Int() { return static_cast<int32_t>(Next(4)); }
};

void Check(bool ok) {
    if (!ok) abort();
}

void MapPoints(Reader* in, const int16_t* corner) {
    for (int n = 0; n < 4; ++n) {
        int x = in->Int(), y = in->Int();
        const int mapped = MapThroughCorners(&x, &y, corner);
        Check(x >= -linz::kMappedLimit && x <= linz::kMappedLimit);
        Check(y >= -linz::kMappedLimit && y <= linz::kMappedLimit);
        Check(mapped == 1 || (x == 0 && y == 0));
    }
    if (!CornersHaveArea(corner)) return;
    // The corners themselves land on the ideal square's corners, give or take the truncations.
    int x = corner[linz::LLX], y = corner[linz::LLY];
    MapThroughCorners(&x, &y, corner);
    Check(x == kCalibLow && y == kCalibLow);
}

void InterpolateCell(Reader* in) {
    tagInt2D cell;
    for (int c = 0; c < 4; ++c) cell.x[c] = in->Int(), cell.y[c] = in->Int();
    const int i = in->Next(1) % 5;
    int x = 0, y = 0;
    CalDelta(&cell, i, linz::ASpanX, linz::ASpanY, &x, &y);
    int32_t low = cell.x[0], high = cell.x[0];
    for (int c = 1; c < 4; ++c) {
        low = cell.x[c] < low ? cell.x[c] : low;
        high = cell.x[c] > high ? cell.x[c] : high;
    }
    // The double terms may round a hair below an integer corner value: one unit of slack.
    Check(int64_t{x} >= int64_t{low} - 1 && int64_t{x} <= int64_t{high} + 1);
}

void WholeRun(Reader* in) {
    const bool nine = in->Next(1) & 1;
    int mx[kLinzPoints], my[kLinzPoints];
    for (int k = 0; k < kLinzPoints; ++k) mx[k] = in->Int(), my[k] = in->Int();
    int16_t corner[linz::kCornerValues];
    tagLinzDelta delta[kLinzPoints];
    if (nine) {
        Linz9Result(mx, my, corner, delta);
    } else {
        Linz25Result(mx, my, corner, delta);
    }
    for (const tagLinzDelta& d : delta) {
        Check(d.DX >= -linz::kDeltaLimit && d.DX <= linz::kDeltaLimit);
        Check(d.DY >= -linz::kDeltaLimit && d.DY <= linz::kDeltaLimit);
    }
    uint16_t image[kEEPROMWords] = {};
    LinzFillImage(image, corner, delta);
    Check(image[eeprom::ChecksumWord] == EEPROMChecksum(image));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    switch (in.Next(1) % 3) {
        case 0: {
            int16_t corner[linz::kCornerValues];
            for (int16_t& c : corner) c = in.Short();
            MapPoints(&in, corner);
            break;
        }
        case 1: InterpolateCell(&in); break;
        default: WholeRun(&in);
    }
    return 0;
}
