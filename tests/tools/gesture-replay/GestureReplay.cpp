#include "GestureReplay.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <vector>

#include "GestureRecognizer.h"

namespace {

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text beyond 159 characters is cut off, so this suits short fields and not whole lines of unknown
// length.
std::string Printf(const char* format, ...) {
    char text[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

bool ParseLong(const std::string& word, long low, long high, long& value) {
    // strtol would turn an empty word into 0 with end on the terminator, which the check below
    // would accept.
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(word.c_str(), &end, 10);
    // errno catches values beyond long, and *end catches a tail such as the "x" in "12x". value is
    // left alone on failure.
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    value = v;
    return true;
}

// Accepts what strtod accepts, including "inf" and "nan"; a caller that needs a finite number has
// to check for it, as Line does for the clock.
bool ParseDouble(const std::string& word, double& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(word.c_str(), &end);
    if (errno != 0 || *end != '\0') return false;
    value = v;
    return true;
}

class Replay {
public:
    // Both callbacks hold this, so the object has to stay where it was constructed for as long as
    // the engine is in use.
    explicit Replay(std::ostream& out)
        : m_Out(out), m_Engine([this] { return Now(); }, [this](const char* text) { m_Out << text; }) {}

    // Runs one line; false with `error` set when the line is malformed.
    bool Line(std::string text, std::string& error) {
        // A '#' cuts the line even in the middle of a word, as there is no quoting here.
        const size_t hash = text.find('#');
        if (hash != std::string::npos) text.erase(hash);
        std::istringstream words(text);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) return true;
        if (w[0][0] == '@') {
            double ms = 0;
            // A bare "@" leaves an empty word, which ParseDouble refuses.
            if (!ParseDouble(w[0].substr(1), ms) || !std::isfinite(ms) || ms < 0) {
                error = "bad time " + w[0];
                return false;
            }
            // The reading stays in force for later lines without a time of their own. It may also
            // be lower than the one before, so a case can turn the clock back.
            m_NowMs = ms;
            w.erase(w.begin());
            if (w.empty()) return true;
        }
        return Call(w, error);
    }

private:
    // Splits the clock into whole seconds and rounded microseconds. For 1234.5 ms, seconds is 1,
    // the remainder is 234.5 ms, and tv_usec becomes 234500.
    timeval Now() const {
        const double seconds = std::floor(m_NowMs / 1000.0);
        timeval tv{};
        tv.tv_sec = static_cast<time_t>(seconds);
        tv.tv_usec = static_cast<suseconds_t>(std::llround((m_NowMs - seconds * 1000.0) * 1000.0));
        return tv;
    }

    bool Ints(const std::vector<std::string>& w, size_t n, long low, long high, std::vector<long>& v,
              std::string& error) {
        if (w.size() != n + 1) {
            error = w[0] + " takes " + std::to_string(n) + " numbers";
            return false;
        }
        v.assign(n, 0);
        for (size_t i = 0; i < n; ++i) {
            if (!ParseLong(w[i + 1], low, high, v[i])) {
                error = "bad number " + w[i + 1];
                return false;
            }
        }
        return true;
    }

    bool Doubles(const std::vector<std::string>& w, size_t n, std::vector<double>& v, std::string& error) {
        if (w.size() != n + 1) {
            error = w[0] + " takes " + std::to_string(n) + " numbers";
            return false;
        }
        v.assign(n, 0);
        for (size_t i = 0; i < n; ++i) {
            if (!ParseDouble(w[i + 1], v[i])) {
                error = "bad number " + w[i + 1];
                return false;
            }
        }
        return true;
    }

    void Result(const std::string& call, const std::string& value) { m_Out << call << " = " << value << "\n"; }

    void RecordResult(const std::string& call, int result) {
        std::string value = std::to_string(result);
        // The record is fetched and appended only for a result of 1; any other result is printed
        // as the bare number.
        if (result == 1) value += " " + FormatGestureRecord(m_Engine.GetGestureInfo());
        Result(call, value);
    }

    bool Call(const std::vector<std::string>& w, std::string& error) {
        const std::string& name = w[0];
        const long kInt = std::numeric_limits<int32_t>::max();
        std::vector<long> n;
        std::vector<double> d;
        std::string args;
        for (size_t i = 1; i < w.size(); ++i) args += " " + w[i];
        const std::string call = name + args;
        if (name == "SetSensingTime" || name == "SetConstantTouchArea" || name == "SetConstantTouchTime") {
            if (!Ints(w, 1, -kInt - 1, kInt, n, error)) return false;
            const int v = static_cast<int>(n[0]);
            if (name == "SetSensingTime") Result(call, std::to_string(m_Engine.SetSensingTime(v)));
            if (name == "SetConstantTouchArea") Result(call, std::to_string(m_Engine.SetConstantTouchArea(v)));
            if (name == "SetConstantTouchTime") m_Engine.SetConstantTouchTime(v);
        } else if (name == "SetMinimalDistance") {
            if (!Doubles(w, 1, d, error)) return false;
            Result(call, std::to_string(m_Engine.SetMinimalDistance(d[0])));
        } else if (name == "SetPhysicalSize") {
            if (!Doubles(w, 2, d, error)) return false;
            Result(call, std::to_string(m_Engine.SetPhysicalSize(d[0], d[1])));
        } else if (name == "GetSensingTime" || name == "GetConstantTouchArea" || name == "GetConstantTouchTime" ||
                   name == "GetMinimalDistance" || name == "GetPhysicalSize" || name == "GetGestureEngineVersion" ||
                   name == "RecognizeGesture" || name == "FreeGestureMem" || name == "ClearRectangle") {
            if (w.size() != 1) {
                error = name + " takes no arguments";
                return false;
            }
            NoArgumentCall(name);
        } else if (name == "AddPoint") {
            if (!Ints(w, 2, -kInt - 1, kInt, n, error)) return false;
            m_Engine.AddPoint(tagPOINT{static_cast<int32_t>(n[0]), static_cast<int32_t>(n[1])});
        } else if (name == "UpdateMTPoint") {
            if (!Ints(w, 4, -kInt - 1, kInt, n, error)) return false;
            const tagPOINT p1{static_cast<int32_t>(n[0]), static_cast<int32_t>(n[1])};
            const tagPOINT p2{static_cast<int32_t>(n[2]), static_cast<int32_t>(n[3])};
            RecordResult(call, m_Engine.UpdateMTPoint(p1, p2));
        } else if (name == "UpdateRectangle") {
            if (!Ints(w, 4, -kInt - 1, kInt, n, error)) return false;
            if (n[0] < INT16_MIN || n[0] > INT16_MAX || n[1] < INT16_MIN || n[1] > INT16_MAX) {
                error = "width and height are 16-bit";
                return false;
            }
            const tagPOINT centre{static_cast<int32_t>(n[2]), static_cast<int32_t>(n[3])};
            RecordResult(call,
                         m_Engine.UpdateRectangle(static_cast<int16_t>(n[0]), static_cast<int16_t>(n[1]), centre));
        } else {
            error = "unknown call " + name;
            return false;
        }
        return true;
    }

    // Expects one of the names listed in Call; any other would pass through silently.
    // FreeGestureMem and ClearRectangle print no result line.
    void NoArgumentCall(const std::string& name) {
        if (name == "GetSensingTime") Result(name, std::to_string(m_Engine.GetSensingTime()));
        if (name == "GetConstantTouchArea") Result(name, std::to_string(m_Engine.GetConstantTouchArea()));
        if (name == "GetConstantTouchTime") Result(name, std::to_string(m_Engine.GetConstantTouchTime()));
        if (name == "GetMinimalDistance") Result(name, Printf("%g", m_Engine.GetMinimalDistance()));
        if (name == "GetPhysicalSize") {
            double width = 0, height = 0;
            m_Engine.GetPhysicalSize(&width, &height);
            Result(name, Printf("%g %g", width, height));
        }
        if (name == "GetGestureEngineVersion") {
            char version[16];
            m_Engine.GetGestureEngineVersion(version, sizeof version);
            Result(name, version);
        }
        if (name == "RecognizeGesture") {
            const tagGestureInfo* record = m_Engine.RecognizeGesture();
            // A missing record is written as "null" here, whereas FormatGestureRecord would write
            // "none".
            Result(name, record != nullptr ? FormatGestureRecord(record) : "null");
        }
        if (name == "FreeGestureMem") m_Engine.FreeGestureMem();
        if (name == "ClearRectangle") m_Engine.ClearRectangle();
    }

    std::ostream& m_Out;
    double m_NowMs = 0;
    // Declared last so that the stream and the clock its callbacks use are initialised before the
    // engine is constructed.
    CGestureRecognizer m_Engine;
};

}  // namespace

std::string FormatGestureRecord(const tagGestureInfo* record) {
    if (record == nullptr) return "none";
    std::string text = Printf("id=%d size=%d x=%d y=%d", record->GestureID, record->Size, record->X, record->Y);
    const int id = record->GestureID;
    switch (record->Size) {
        case sizeof(tagCircleInfo):
            if (id == GID_CIRCLE_CW || id == GID_CIRCLE_CCW) {
                text += Printf(" diameter=%d", reinterpret_cast<const tagCircleInfo*>(record)->Diameter);
            } else {
                text += Printf(" distance=%d", reinterpret_cast<const tagSlideInfo*>(record)->Distance);
            }
            break;
        case sizeof(tagFlickInfo): {
            const auto* flick = reinterpret_cast<const tagFlickInfo*>(record);
            text += Printf(" dx=%d dy=%d duration=%d", flick->DistanceX, flick->DistanceY, flick->Duration);
            break;
        }
        case sizeof(tagZoomInfo):
            if (id == GID_ROTATE_CW || id == GID_ROTATE_CCW) {
                text += Printf(" angle=%.2f", reinterpret_cast<const tagRotateInfo*>(record)->Angle);
            } else if (id == GID_ZOOM_APART || id == GID_ZOOM_TOGETHER) {
                const auto* zoom = reinterpret_cast<const tagZoomInfo*>(record);
                text += Printf(" width=%d height=%d", zoom->Width, zoom->Height);
            } else {
                // A zoom or a rotation whose id the confirmation took back: the kind is not known.
                const auto* bytes = reinterpret_cast<const unsigned char*>(record) + sizeof(tagGestureInfo);
                text += " payload=";
                for (size_t i = 0; i < 8; ++i) text += Printf("%02x", bytes[i]);
            }
            break;
        default: break;
    }
    return text;
}

int RunGestureReplay(std::istream& in, std::ostream& out, std::string& error) {
    Replay replay(out);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Blank and comment lines count too, so the number in the error matches the line in the
        // case file.
        ++number;
        std::string problem;
        if (!replay.Line(line, problem)) {
            error = "line " + std::to_string(number) + ": " + problem;
            // Results of the lines before this one have already been written to out.
            return 1;
        }
    }
    return 0;
}
