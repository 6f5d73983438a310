/*
 * Passes each status, pointer, timer and stage-time call straight to the matching entry of the
 * host's function table.
 */
#include "sdk/status.h"

#include "sdk/host_table.h"

void StatusSetText(const String& text) {
  Host().statusText(text.Text());
}
void StatusSetBar(int32_t percent) {
  Host().statusPercent(percent);
}
void StatusSetSpin() {
  Host().statusSpin();
}
void StatusClear() {
  Host().statusClear();
}
void SetMousePointer(int32_t code) {
  Host().setPointer(code);
}
int32_t TimerMs() {
  return Host().timerMs();
}
void ReportStageTime(const char* stage, int32_t milliseconds) {
  // Only this entry is checked for null before the call; without it the report is dropped.
  if (Host().stageTime != nullptr) Host().stageTime(stage, milliseconds);
}
