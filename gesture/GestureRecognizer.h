// CGestureRecognizer: turns touch samples into gesture records. Single-touch strokes (tap,
// flicks, circles, right angles, V shapes) come through AddPoint/RecognizeGesture; two-touch
// motions (zoom, rotation, two-finger slide) through UpdateMTPoint (both points per sample) or
// UpdateRectangle/ClearRectangle (the rectangle the two touches span). One thread feeds one
// object; it takes no lock.
#ifndef TOVINIX_GESTURE_GESTURERECOGNIZER_H
#define TOVINIX_GESTURE_GESTURERECOGNIZER_H

#include <sys/time.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "GestureRecords.h"
#include "GestureTime.h"

// Where the recognizer's plain trace lines go (standard output by default).
using GesturePrintSink = std::function<void(const char* text)>;
void GestureStdoutSink(const char* text);

constexpr char kGestureEngineVersion[] = "1.3.2.504";

class CGestureRecognizer {
public:
    explicit CGestureRecognizer(GestureClock clock = GestureWallClock, GesturePrintSink sink = GestureStdoutSink);
    virtual ~CGestureRecognizer();
    CGestureRecognizer(const CGestureRecognizer&) = delete;
    CGestureRecognizer& operator=(const CGestureRecognizer&) = delete;

    // Copies the version text with its terminating zero when the buffer holds it (1); a
    // smaller buffer gets an empty text (0).
    int GetGestureEngineVersion(char* buffer, size_t size) const;

    // Setters return 1 and store an accepted value, else 0 and keep the old one.
    int SetSensingTime(int ms);
    int GetSensingTime() const { return m_SensingTime; }
    int SetMinimalDistance(double distance);
    double GetMinimalDistance() const { return m_MinimalDistance; }
    int SetConstantTouchArea(int area);
    int GetConstantTouchArea() const { return m_ConstantTouchArea; }
    void SetConstantTouchTime(int ms) { m_ConstantTouchTime = ms; }
    int GetConstantTouchTime() const { return m_ConstantTouchTime; }
    int SetPhysicalSize(double width, double height);
    int GetPhysicalSize(double* width, double* height) const;

    // Single touch: every sample while the contact is down, then RecognizeGesture once at the
    // lift. The record stays valid until the next call that makes a result, FreeGestureMem or
    // the destructor; the caller must not delete it. Null during a rectangle tracking.
    void AddPoint(tagPOINT p);
    tagGestureInfo* RecognizeGesture();
    void FreeGestureMem();

    // Two touches. UpdateMTPoint: 1 when the sample was processed (the record holds a result
    // when its id is above 0). UpdateRectangle: 1 when the sample produced a result.
    int UpdateMTPoint(tagPOINT p1, tagPOINT p2);
    int UpdateRectangle(int16_t width, int16_t height, tagPOINT centre);
    void ClearRectangle();

    // The current result record (null when there is none), for reading after a two-touch
    // sample that reported a result.
    const tagGestureInfo* GetGestureInfo() const { return m_pGestureInfo ? &m_pGestureInfo->Plain : nullptr; }

private:
    enum class Kind { Zoom, Rotate, Slide };

    union Record {
        tagGestureInfo Plain;
        tagCircleInfo Circle;
        tagFlickInfo Flick;
        tagZoomInfo Zoom;
        tagRotateInfo Rotate;
        tagSlideInfo Slide;
    };

    void gPrintf(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    timeval Now() const { return m_Clock(); }

    // Deletes the current record and makes a zeroed one in its place.
    Record& NewRecord();
    static tagGestureInfo Head(int id, size_t size, tagPOINT at);
    void NewPlainRecord(int id, tagPOINT at);
    // Writes the id of the current record, when there is one.
    void SetRecordId(int id);

    void StartNewGesture();

    // Strokes.
    void ClearLineShake();
    void CalculateDragDirectLength();
    bool IsCircle();
    void ConvertToCircleStruct(int id);
    bool IsRightAngle();
    bool IsVShape();
    static bool IsRoughDirect(int& reference, int direction);
    int VShapeId(int first, int second) const;
    void IsFlick();

    // Two touches.
    int PairSample(tagPOINT p1, tagPOINT p2);
    void StartPairTracking(tagPOINT p1, tagPOINT p2);
    void BeginTwoTouchReference(tagPOINT centre);
    tagPOINT SmallMoveRule(tagPOINT previous, tagPOINT sample) const;
    void WritePairResult(int candidate);
    void RectNoiseFilter(int& width, int& height);
    void TakeRectangleReference(int width, int height, tagPOINT centre);
    bool IsSlideEvent(int width, int height, tagPOINT centre, int& id);
    bool IsRotateEvent(int width, int height, tagPOINT centre, int& id);
    bool IsZoomEvent(int width, int height, int& id);
    bool IsMPSlideEvent(int& id, int sizeA, int sizeB) { return Confirm(Kind::Slide, id, sizeA, sizeB, false); }
    bool IsMPRotateEvent(int& id, int sizeA, int sizeB) { return Confirm(Kind::Rotate, id, sizeA, sizeB, false); }
    bool IsMPZoomEvent(int& id, int sizeA, int sizeB) { return Confirm(Kind::Zoom, id, sizeA, sizeB, false); }
    bool Confirm(Kind kind, int& id, int sizeA, int sizeB, bool trace);
    void NoteTwoTouchResult(int id, tagPOINT centre);
    void ConvertToZoomStruct(int id, tagPOINT centre);
    void ConvertToRotateStruct(int id, int a, int b, tagPOINT centre);
    double CalculateAngle(int id, int a, int b);
    void ConvertToSlideStruct(int id, tagPOINT centre);
    int CalculateSlideDistance(int id, tagPOINT centre);

    GestureClock m_Clock;
    GesturePrintSink m_Sink;

    // Settings.
    int m_SensingTime = 750;
    double m_MinimalDistance = 4.0;
    int m_ConstantTouchArea = 3;
    int m_ConstantTouchTime = 125;
    double m_PhysicalWidth = 261.0;
    double m_PhysicalHeight = 162.0;

    // Stroke state; the start time doubles as a rectangle tracking's start time.
    std::optional<timeval> m_StartTime;
    timeval m_EndTime{};
    tagPOINT m_StartPoint{};
    tagPOINT m_AnchorPoint{};
    tagPOINT m_CurrentPoint{};
    std::vector<int> m_DragDirection;      // recorded directions
    std::vector<tagPOINT> m_TurningPoint;  // one more than the directions: the last sample
    std::vector<double> m_DragLength;
    int m_DragDirectionCount = 0;
    int m_LastDragDirection = DIR_NONE;     // last recorded
    int m_CurrentDragDirection = DIR_NONE;  // latest tested
    int m_Duration = 0;
    bool m_bTestNextPoint = false;

    // Shared between the two halves.
    std::unique_ptr<Record> m_pGestureInfo;
    bool m_bMultiTouch = false;                 // a rectangle tracking is active
    std::optional<timeval> m_LastMTResultTime;  // opens the window that ignores a stroke
    bool m_bWaitUp = false;                     // the stroke under way is ignored

    // Two-touch state.
    bool m_bPairStarted = false;
    tagPOINT m_PrevPoint[2]{};
    tagPOINT m_NewPoint[2]{};
    int m_G = DIR_NONE;
    int m_F = DIR_NONE;
    int m_PrevG = DIR_NONE;
    int m_PrevF = DIR_NONE;
    uint8_t m_SampleToggle = 1;
    bool m_bSuspend = false;
    int16_t m_FilterWidth = 0;
    int16_t m_FilterHeight = 0;
    int16_t m_LastWidth = -1;
    int16_t m_LastHeight = -1;
    tagPOINT m_RefCentre{};
    int m_ConfirmedID = -1;
    bool m_bPendingChange = false;
    int m_LastOutputID = -1;
    tagPOINT m_SlideStart{};
    tagPOINT m_RotateStart{};
    uint8_t m_Quadrant = 0;
    uint8_t m_Threshold = 8;
};

#endif
