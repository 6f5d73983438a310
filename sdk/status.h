// The host's status display, mouse pointer, millisecond timer and stage
// times; callable from any thread.
#pragma once

#include <cstdint>

#include "sdk/strings.h"

void StatusSetText(const String& text);
void StatusSetBar(int32_t percent);
void StatusSetSpin();
void StatusClear();
// kPointerBusy or kPointerNormal (host/api/host_api.h).
void SetMousePointer(int32_t code);
int32_t TimerMs();

// Tells the host the wall time of one stage of a frame; nothing on a host
// before API version 8100, which takes no stage times.
void ReportStageTime(const char* stage, int32_t milliseconds);

// Measures the stage it lives for with the host's timer and reports it when
// it goes out of scope.
class StageTimer {
 public:
  explicit StageTimer(const char* stage) : stage_(stage), start_(TimerMs()) {}
  ~StageTimer() { ReportStageTime(stage_, TimerMs() - start_); }
  StageTimer(const StageTimer&) = delete;
  StageTimer& operator=(const StageTimer&) = delete;

 private:
  const char* stage_;
  int32_t start_;
};
