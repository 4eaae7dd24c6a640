// Candidate gestures of a two-touch sample from the touches' layout and their directions.
#ifndef TOVINIX_GESTURE_GESTUREPAIRTABLE_H
#define TOVINIX_GESTURE_GESTUREPAIRTABLE_H

#include "GestureRecords.h"

// Layout of the two touches (from their previous points).
enum PairLayout : int {
    LAYOUT_CLOSE = 0,  // within 19 of each other on both axes
    LAYOUT_P1_UPPER_RIGHT = 1,
    LAYOUT_P1_LOWER_RIGHT = 2,
    LAYOUT_P1_LOWER_LEFT = 3,
    LAYOUT_P1_UPPER_LEFT = 4,
    LAYOUT_SIDE_BY_SIDE = 5,
    LAYOUT_ONE_ABOVE = 6,
};

int PairLayoutOf(tagPOINT p1, tagPOINT p2);

// What a sample's directions g (first touch) and f (second touch) say, with the previous
// sample's directions for the two-sample rules of layouts 5 and 6. `spread` tells whether the
// touches' distance along the layout's axis grew (it picks the zoom id in layouts 5 and 6).
// 0: no candidate.
int PairCandidate(int layout, int g, int f, int prevG, int prevF, bool spread);

#endif
