// The recognizer object: settings, version, result record and per-gesture state.
#include "GestureRecognizer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace {

// Fixes the length of the stroke vectors; StartNewGesture refills them in place and never resizes
// them.
constexpr int kMaxDirections = 11;

}  // namespace

void GestureStdoutSink(const char* text) {
    std::fputs(text, stdout);
    // Flushed at once so that trace lines appear even when standard output is buffered.
    std::fflush(stdout);
}

CGestureRecognizer::CGestureRecognizer(GestureClock clock, GesturePrintSink sink)
    : m_Clock(std::move(clock)),
      m_Sink(std::move(sink)),
      m_DragDirection(kMaxDirections, DIR_NONE),
      m_TurningPoint(kMaxDirections + 1, tagPOINT{}),
      m_DragLength(kMaxDirections, 0.0) {
    StartNewGesture();
}

CGestureRecognizer::~CGestureRecognizer() = default;

void CGestureRecognizer::gPrintf(const char* format, ...) const {
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf only measures and uses up args, so the second, which writes the text,
    // needs its own copy. The sink gets a pointer that ends with this call.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length >= 0) {
        std::string text(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(&text[0], text.size(), format, again);
        m_Sink(text.c_str());
    }
    va_end(again);
}

int CGestureRecognizer::GetGestureEngineVersion(char* buffer, size_t size) const {
    if (buffer == nullptr || size == 0) return 0;
    // The size counts the terminating zero: the nine characters need ten bytes, and a buffer of
    // nine gets the empty text.
    if (size < sizeof kGestureEngineVersion) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, kGestureEngineVersion, sizeof kGestureEngineVersion);
    return 1;
}

int CGestureRecognizer::SetSensingTime(int ms) {
    if (ms < 250 || ms > 1500) return 0;
    m_SensingTime = ms;
    return 1;
}

int CGestureRecognizer::SetMinimalDistance(double distance) {
    if (!(distance >= 2.0 && distance <= 30.0)) return 0;  // also refuses NaN
    m_MinimalDistance = distance;
    return 1;
}

int CGestureRecognizer::SetConstantTouchArea(int area) {
    // The limit is the minimal distance cut to a whole number: 4.0 allows 1 to 4, 5.9 allows up to
    // 5. A larger area needs the distance raised first.
    if (area <= 0 || area > static_cast<int>(m_MinimalDistance)) return 0;
    m_ConstantTouchArea = area;
    return 1;
}

int CGestureRecognizer::SetPhysicalSize(double width, double height) {
    // Written as a negated test so that NaN is refused too.
    if (!(width > 0 && height > 0)) return 0;
    m_PhysicalWidth = width;
    m_PhysicalHeight = height;
    return 1;
}

int CGestureRecognizer::GetPhysicalSize(double* width, double* height) const {
    *width = m_PhysicalWidth;
    *height = m_PhysicalHeight;
    return 1;
}

CGestureRecognizer::Record& CGestureRecognizer::NewRecord() {
    // Frees the old record first, so a pointer handed out earlier by GetGestureInfo is dead from
    // here on.
    m_pGestureInfo.reset();
    m_pGestureInfo.reset(new Record());
    return *m_pGestureInfo;
}

tagGestureInfo CGestureRecognizer::Head(int id, size_t size, tagPOINT at) {
    return tagGestureInfo{id, static_cast<int32_t>(size), at.x, at.y};
}

void CGestureRecognizer::NewPlainRecord(int id, tagPOINT at) {
    NewRecord().Plain = Head(id, sizeof(tagGestureInfo), at);
}

void CGestureRecognizer::SetRecordId(int id) {
    // Makes no record: with none held the id is dropped.
    if (m_pGestureInfo) m_pGestureInfo->Plain.GestureID = id;
}

void CGestureRecognizer::FreeGestureMem() { m_pGestureInfo.reset(); }

// Resets the stroke and part of the two-touch state. The settings, the result record, the
// confirmed id, the pair's previous points and the time of the last two-touch result are kept.
void CGestureRecognizer::StartNewGesture() {
    m_StartTime.reset();
    m_EndTime = timeval{};
    m_Duration = 0;
    std::fill(m_DragDirection.begin(), m_DragDirection.end(), DIR_NONE);
    std::fill(m_TurningPoint.begin(), m_TurningPoint.end(), tagPOINT{});
    std::fill(m_DragLength.begin(), m_DragLength.end(), 0.0);
    m_DragDirectionCount = 0;
    m_CurrentDragDirection = DIR_NONE;
    m_LastDragDirection = DIR_NONE;
    m_AnchorPoint = tagPOINT{};
    m_CurrentPoint = tagPOINT{};
    m_bTestNextPoint = false;
    m_bMultiTouch = false;

    // Odd, so that the next increment gives an even count and the sample is processed.
    m_SampleToggle = 1;
    m_LastWidth = -1;
    m_LastHeight = -1;
    m_RefCentre = tagPOINT{};
    // Matches no candidate id, so the next rotation or slide takes a new start.
    m_LastOutputID = -1;
    m_SlideStart = tagPOINT{};
    m_RotateStart = tagPOINT{};
    m_Threshold = 8;
    m_bSuspend = false;
}
