#include "GesturePairTable.h"

#include <cstdlib>

namespace {

// Each entry is g * 10 + f. The tables are not symmetric between the layouts; they are meant
// to be as they are.
struct PairRow {
    int id;
    int pairs[12];
    int count;
};

const PairRow kLayoutRows[4][4] = {
    {
        // 1: P1 upper right, P2 lower left
        {GID_ZOOM_APART, {6, 20, 26}, 3},
        {GID_ZOOM_TOGETHER, {2, 60, 62}, 3},
        {GID_ROTATE_CW, {1, 7, 8, 30, 37, 38, 40, 41, 48, 50, 51, 58}, 12},
        {GID_ROTATE_CCW, {3, 4, 5, 10, 14, 15, 70, 73, 74, 80, 83, 84}, 12},
    },
    {
        // 2: P1 lower right, P2 upper left
        {GID_ZOOM_APART, {8, 40, 48}, 3},
        {GID_ZOOM_TOGETHER, {4, 80, 84}, 3},
        {GID_ROTATE_CW, {1, 2, 3, 50, 51, 52, 60, 62, 63, 70, 73, 74}, 12},
        {GID_ROTATE_CCW, {5, 6, 7, 10, 15, 16, 20, 26, 27, 30, 36, 37}, 12},
    },
    {
        // 3: P1 lower left, P2 upper right
        {GID_ZOOM_APART, {2, 60, 62}, 3},
        {GID_ZOOM_TOGETHER, {6, 20, 26}, 3},
        {GID_ROTATE_CW, {3, 4, 5, 10, 14, 15, 70, 73, 74, 80, 84, 85}, 12},
        {GID_ROTATE_CCW, {1, 7, 8, 30, 37, 38, 40, 47, 48, 50, 51, 58}, 12},
    },
    {
        // 4: P1 upper left, P2 lower right
        {GID_ZOOM_APART, {4, 80, 84}, 3},
        {GID_ZOOM_TOGETHER, {8, 40, 48}, 3},
        {GID_ROTATE_CW, {5, 6, 7, 10, 15, 16, 20, 25, 26, 30, 37, 38}, 12},
        {GID_ROTATE_CCW, {1, 2, 3, 50, 51, 58, 60, 62, 63, 70, 72, 73}, 12},
    },
};

int CornerCandidate(int layout, int gf) {
    for (const PairRow& row : kLayoutRows[layout - 1]) {
        for (int i = 0; i < row.count; ++i) {
            if (row.pairs[i] == gf) return row.id;
        }
    }
    return GID_NONE;
}

// A rule of layouts 5 and 6: this pair alone, or this pair after the previous one.
struct AxisRule {
    int gf;
    int after;  // -1: any previous pair
};

// id 0 stands for the zoom, whose id depends on the spread.
struct AxisRow {
    int id;
    AxisRule rules[4];
    int count;
};

const AxisRow kAxisRows[2][3] = {
    {
        // 5: side by side
        {GID_NONE, {{37, -1}, {73, -1}, {3, 70}, {7, 30}}, 4},
        {GID_SLIDE_UP, {{11, -1}, {1, 10}, {10, 1}}, 3},
        {GID_SLIDE_DOWN, {{55, -1}, {5, 50}, {50, 5}}, 3},
    },
    {
        // 6: one above the other
        {GID_NONE, {{15, -1}, {51, -1}, {1, 50}, {5, 10}}, 4},
        {GID_SLIDE_RIGHT, {{33, -1}, {3, 30}, {30, 3}}, 3},
        {GID_SLIDE_LEFT, {{77, -1}, {7, 70}, {70, 7}}, 3},
    },
};

int AxisCandidate(int layout, int gf, int prevGf, bool spread) {
    for (const AxisRow& row : kAxisRows[layout - LAYOUT_SIDE_BY_SIDE]) {
        for (int i = 0; i < row.count; ++i) {
            const AxisRule& rule = row.rules[i];
            if (rule.gf != gf || (rule.after >= 0 && rule.after != prevGf)) continue;
            if (row.id != GID_NONE) return row.id;
            return spread ? GID_ZOOM_APART : GID_ZOOM_TOGETHER;
        }
    }
    return GID_NONE;
}

}  // namespace

int PairLayoutOf(tagPOINT p1, tagPOINT p2) {
    int m;
    if (p1.x > p2.x) {
        m = p1.y < p2.y ? LAYOUT_P1_UPPER_RIGHT : LAYOUT_P1_LOWER_RIGHT;
    } else {
        m = p1.y > p2.y ? LAYOUT_P1_LOWER_LEFT : LAYOUT_P1_UPPER_LEFT;
    }
    const long long ax = std::llabs(static_cast<long long>(p1.x) - p2.x);
    const long long ay = std::llabs(static_cast<long long>(p1.y) - p2.y);
    if (ay <= 19) m = ax >= 20 ? LAYOUT_SIDE_BY_SIDE : LAYOUT_CLOSE;
    if (ax <= 19) m = ay >= 20 ? LAYOUT_ONE_ABOVE : LAYOUT_CLOSE;
    return m;
}

int PairCandidate(int layout, int g, int f, int prevG, int prevF, bool spread) {
    const int gf = g * 10 + f;
    if (layout >= LAYOUT_P1_UPPER_RIGHT && layout <= LAYOUT_P1_UPPER_LEFT) return CornerCandidate(layout, gf);
    if (layout == LAYOUT_SIDE_BY_SIDE || layout == LAYOUT_ONE_ABOVE)
        return AxisCandidate(layout, gf, prevG * 10 + prevF, spread);
    return GID_NONE;
}
