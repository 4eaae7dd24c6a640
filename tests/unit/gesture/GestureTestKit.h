// Test seams for the gesture recognizer: a clock the test moves and a captured trace.
#ifndef TOVINIX_TESTS_GESTURETESTKIT_H
#define TOVINIX_TESTS_GESTURETESTKIT_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "GestureRecognizer.h"

inline timeval MsToTimeval(double ms) {
    const double seconds = std::floor(ms / 1000.0);
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(seconds);
    tv.tv_usec = static_cast<suseconds_t>(std::llround((ms - seconds * 1000.0) * 1000.0));
    return tv;
}

// The words of a record after its 16-byte head.
inline std::vector<int32_t> Payload(const tagGestureInfo* record) {
    std::vector<int32_t> words(static_cast<size_t>((record->Size - 16) / 4));
    if (!words.empty())
        std::memcpy(words.data(), reinterpret_cast<const unsigned char*>(record) + 16, words.size() * 4);
    return words;
}

// The head of a record: id, size and position.
inline void ExpectHead(const tagGestureInfo* r, int id, int size, tagPOINT at) {
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GestureID, id);
    EXPECT_EQ(r->Size, size);
    EXPECT_EQ(r->X, at.x);
    EXPECT_EQ(r->Y, at.y);
}

inline double AngleOf(const tagGestureInfo* record) { return reinterpret_cast<const tagRotateInfo*>(record)->Angle; }

// The angle between two integer vectors as the recognizer reports it.
inline double ExpectedAngle(double sx, double sy, double cx, double cy) {
    const double cosine = (sx * cx + sy * cy) / (std::sqrt(sx * sx + sy * sy) * std::sqrt(cx * cx + cy * cy));
    return std::acos(cosine) * 180.0 / 3.14159265;
}

// One recognizer with the test's clock and a captured trace.
struct GestureRig {
    double now = 5'000'000.0;  // milliseconds
    std::string trace;
    CGestureRecognizer g{[this] { return MsToTimeval(now); }, [this](const char* text) { trace += text; }};

    bool Traced(const std::string& text) const { return trace.find(text) != std::string::npos; }

    // A stroke: the first sample at `start`, then per move one sample that is tested and the
    // same sample again, which the recognizer skips after a recorded move. Lifted `ms` later.
    tagGestureInfo* Draw(tagPOINT start, const std::vector<tagPOINT>& moves, double ms) {
        const double t0 = now;
        g.AddPoint(start);
        tagPOINT p = start;
        for (const tagPOINT& m : moves) {
            p.x += m.x;
            p.y += m.y;
            g.AddPoint(p);
            g.AddPoint(p);
        }
        now = t0 + ms;
        return g.RecognizeGesture();
    }

    // A two-touch sample that is processed (1 expected), then the same sample again, which is
    // skipped. Returns what the processed call returned.
    int Pair(tagPOINT p1, tagPOINT p2) {
        const int processed = g.UpdateMTPoint(p1, p2);
        EXPECT_EQ(g.UpdateMTPoint(p1, p2), 0) << "every other sample is skipped";
        return processed;
    }
};

class GestureTest : public ::testing::Test, public GestureRig {};

// n copies of a move.
inline std::vector<tagPOINT> Repeat(tagPOINT move, int n) {
    return std::vector<tagPOINT>(static_cast<size_t>(n), move);
}

inline std::vector<tagPOINT> Join(std::initializer_list<std::vector<tagPOINT>> parts) {
    std::vector<tagPOINT> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

#endif
