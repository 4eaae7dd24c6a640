// Replays a case file of recognizer calls and prints what each call returns.
//
// One call a line; '#' starts a comment. A line may begin with "@MS", the clock reading in
// milliseconds (fractions allowed) for that call and the ones after it. Calls:
//   SetSensingTime N | SetMinimalDistance D | SetConstantTouchArea N | SetConstantTouchTime N
//   SetPhysicalSize W H | GetSensingTime | GetMinimalDistance | GetConstantTouchArea
//   GetConstantTouchTime | GetPhysicalSize | GetGestureEngineVersion
//   AddPoint X Y | RecognizeGesture | FreeGestureMem
//   UpdateMTPoint X1 Y1 X2 Y2 | UpdateRectangle W H X Y | ClearRectangle
// The recognizer's own trace lines appear in between, where they are printed.
#ifndef TOVINIX_TESTS_GESTUREREPLAY_H
#define TOVINIX_TESTS_GESTUREREPLAY_H

#include <istream>
#include <ostream>
#include <string>

#include "GestureRecords.h"

// One line for a result record: head, then the fields of its kind.
std::string FormatGestureRecord(const tagGestureInfo* record);

// 0 when every line ran; otherwise 1 with `error` naming the line.
int RunGestureReplay(std::istream& in, std::ostream& out, std::string& error);

#endif
