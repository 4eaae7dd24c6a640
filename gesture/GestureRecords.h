// Sample positions, direction codes and the result records of the gesture recognizer.
//
// Every result record begins with the same 16 bytes; its size field tells the kind. The caller
// reads the common head and casts to the kind's record by size (and, at 24 bytes, by id).
#ifndef TOVINIX_GESTURE_GESTURERECORDS_H
#define TOVINIX_GESTURE_GESTURERECORDS_H

#include <cstddef>
#include <cstdint>

// One sample position; y grows downward.
struct tagPOINT {
    int32_t x;
    int32_t y;
};
static_assert(sizeof(tagPOINT) == 8, "tagPOINT is 8 bytes");

// Direction of a move; the codes run clockwise, odd codes are the axis directions.
enum DRAGDIRECTION : int32_t {
    DIR_NONE = 0,
    DIR_UP = 1,
    DIR_UPRIGHT = 2,
    DIR_RIGHT = 3,
    DIR_DOWNRIGHT = 4,
    DIR_DOWN = 5,
    DIR_DOWNLEFT = 6,
    DIR_LEFT = 7,
    DIR_UPLEFT = 8,
};
static_assert(sizeof(DRAGDIRECTION) == 4, "DRAGDIRECTION is 32 bits");

// Gesture ids.
enum GestureId : int32_t {
    GID_NONE = 0,
    GID_TAP = 1,
    GID_FLICK_FIRST = 2,  // flick id = direction + 1
    GID_FLICK_LAST = 9,
    GID_CIRCLE_CW = 10,
    GID_CIRCLE_CCW = 11,
    GID_ANGLE_RIGHT_UP = 12,
    GID_ANGLE_RIGHT_DOWN = 13,
    GID_ANGLE_LEFT_UP = 14,
    GID_ANGLE_LEFT_DOWN = 15,
    GID_ANGLE_DOWN_LEFT = 16,
    GID_ANGLE_DOWN_RIGHT = 17,
    GID_ANGLE_UP_LEFT = 18,
    GID_ANGLE_UP_RIGHT = 19,
    GID_LT_FROM_LOWER = 20,
    GID_GT_FROM_LOWER = 21,
    GID_V_LEFT_TO_RIGHT = 22,
    GID_INV_V_LEFT_TO_RIGHT = 23,
    GID_LT_FROM_UPPER = 24,
    GID_GT_FROM_UPPER = 25,
    GID_V_RIGHT_TO_LEFT = 26,
    GID_INV_V_RIGHT_TO_LEFT = 27,
    GID_ZOOM_APART = 28,
    GID_ZOOM_TOGETHER = 29,
    GID_ROTATE_CW = 30,
    GID_ROTATE_CCW = 31,
    GID_SLIDE_UP = 32,
    GID_SLIDE_RIGHT = 33,
    GID_SLIDE_DOWN = 34,
    GID_SLIDE_LEFT = 35,
};

// The head shared by every kind; alone it is the plain record (none, tap, right angle, V shape).
struct tagGestureInfo {
    int32_t GestureID;
    int32_t Size;  // 16, 20, 24 or 28
    int32_t X;     // the stroke's first sample, or the centre of the two touches
    int32_t Y;
};
static_assert(sizeof(tagGestureInfo) == 16, "tagGestureInfo is 16 bytes");

struct tagCircleInfo {
    tagGestureInfo Head;
    int32_t Diameter;
};
static_assert(sizeof(tagCircleInfo) == 20, "tagCircleInfo is 20 bytes");

struct tagFlickInfo {
    tagGestureInfo Head;
    int32_t DistanceX;  // absolute
    int32_t DistanceY;  // absolute
    int32_t Duration;   // milliseconds
};
static_assert(sizeof(tagFlickInfo) == 28, "tagFlickInfo is 28 bytes");

struct tagZoomInfo {
    tagGestureInfo Head;
    int32_t Width;
    int32_t Height;
};
static_assert(sizeof(tagZoomInfo) == 24, "tagZoomInfo is 24 bytes");

struct tagRotateInfo {
    tagGestureInfo Head;
    double Angle;  // degrees
};
static_assert(sizeof(tagRotateInfo) == 24, "tagRotateInfo is 24 bytes");
static_assert(offsetof(tagRotateInfo, Angle) == 16, "tagRotateInfo layout");

struct tagSlideInfo {
    tagGestureInfo Head;
    int32_t Distance;
};
static_assert(sizeof(tagSlideInfo) == 20, "tagSlideInfo is 20 bytes");

#endif
