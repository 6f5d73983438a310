/*
 * Runs the studio's drawings on the worker thread. Draw files a job under the state's key and
 * blocks on its shared future. Loop takes the newest pending job, and RunJob fetches the start
 * state, asks the module to draw through the preview message, and fulfils the job's promise. The
 * pending, current and last slots change only under mutex_. TakeDrawing is the module's callback
 * that fills a DrawingReceiver, and RunJob keeps that answer or replaces it with a JSON refusal.
 */
#include "app/studio/preview_worker.h"

#include <chrono>
#include <cmath>
#include <future>
#include <nlohmann/json.hpp>

#include "app/stage_timings.h"
#include "host/api/module_entry.h"
#include "host/api/preview_messages.h"
#include "host/drawing_files.h"
#include "host/runtime.h"

namespace app::studio {

struct PreviewWorker::Job {
  // The future is shared so that every Draw call for the same key waits on one answer and gets a
  // copy of it.
  explicit Job(std::string k) : key(std::move(k)), answer(promise.get_future().share()) {}
  std::string key;
  // The module gets this flag by address in the request. Setting it to 1 asks the drawing to end,
  // and RunJob then answers "superseded" whatever the module returned.
  volatile int32_t stop = 0;
  std::promise<DrawingAnswer> promise;
  std::shared_future<DrawingAnswer> answer;
};

namespace {

// What the module's drawing is made into while its description lives.
struct DrawingReceiver {
  DrawingAnswer answer;
  bool written = false;
  int64_t svgMilliseconds = 0;  // the wall time of writing the SVG
};

double PathLength(const HostDrawingPath& path) {
  double length = 0;
  // Sums the straight segments between consecutive points, read from xy as x,y pairs. A path of 0
  // or 1 points has length 0, and a path from (0,0) to (3,4) gives 5.
  for (int32_t k = 1; k < path.count; ++k)
    length +=
        std::hypot(path.xy[2 * k] - path.xy[2 * k - 2], path.xy[2 * k + 1] - path.xy[2 * k - 1]);
  return length;
}

// The SVG the command line writes for the same drawing, and its measures.
void TakeDrawing(void* context, const HostDrawing* drawing) {
  auto& receiver = *static_cast<DrawingReceiver*>(context);
  DrawingAnswer& answer = receiver.answer;
  for (int32_t p = 0; p < drawing->partCount; ++p) {
    const HostDrawingPart& part = drawing->parts[p];
    // Paths are counted in every part, but ink length is added only for stroked parts.
    answer.paths += part.pathCount;
    if ((part.paint & kHostPaintStroke) != 0)
      for (int32_t k = 0; k < part.pathCount; ++k) answer.inkLength += PathLength(part.paths[k]);
  }
  const auto began = std::chrono::steady_clock::now();
  // The SVG text is appended to the answer's body as the writer hands it over; a writer result of
  // 0 marks the drawing as written.
  receiver.written = host::WriteSvgDrawing(*drawing, [&answer](const void* data, size_t bytes) {
                       answer.body.append(static_cast<const char*>(data), bytes);
                       return true;
                     }) == 0;
  receiver.svgMilliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - began)
                                 .count();
}

}  // namespace

PreviewWorker::PreviewWorker(host::LoadedModule& module, StartDrawing start,
                             std::ostream* timings)
    : module_(module), start_(std::move(start)), timings_(timings), thread_([this] { Loop(); }) {}

PreviewWorker::~PreviewWorker() {
  Shut();
  thread_.join();
}

void PreviewWorker::Shut() {
  std::lock_guard<std::mutex> lock(mutex_);
  shut_ = true;
  if (current_ != nullptr) current_->stop = 1;
  // A waiting request is answered 503 here. Waiters on the current drawing get "superseded" once
  // RunJob sees its stop flag.
  if (pending_ != nullptr) pending_->promise.set_value(Refusal(503, "the studio is ending"));
  pending_ = nullptr;
  wake_.notify_all();
}

DrawingAnswer PreviewWorker::Draw(const std::string& key) {
  std::shared_future<DrawingAnswer> answer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (shut_) return Refusal(503, "the studio is ending");
    // Only answers with status 200 are kept in last_, so repeating the last finished state answers
    // at once without calling the module.
    if (last_ != nullptr && last_->key == key) return last_->answer.get();
    if (current_ != nullptr && current_->key == key && current_->stop == 0) {
      answer = current_->answer;
    } else if (pending_ != nullptr && pending_->key == key) {
      answer = pending_->answer;
    } else {
      // A newer state: what is being made or waits for its turn is of no use.
      if (current_ != nullptr) current_->stop = 1;
      // The displaced pending job's waiters are released with 409 before it is replaced, so only
      // the newest request ever waits for its turn.
      if (pending_ != nullptr) pending_->promise.set_value(Refusal(409, "superseded"));
      pending_ = std::make_shared<Job>(key);
      answer = pending_->answer;
      wake_.notify_all();
    }
  }
  return answer.get();
}

void PreviewWorker::Loop() {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return shut_ || pending_ != nullptr; });
      if (shut_) return;
      // Moving out of pending_ leaves it empty, so the next wait blocks until Draw or Shut acts.
      // job keeps the Job alive after current_ is cleared.
      job = current_ = std::move(pending_);
    }
    running_ = true;
    percent_ = 0;
    RunJob(*job);
    running_ = false;
    std::lock_guard<std::mutex> lock(mutex_);
    current_ = nullptr;
    if (job->answer.get().status == 200) last_ = job;
  }
}

void PreviewWorker::RunJob(Job& job) {
  const auto began = std::chrono::steady_clock::now();
  // The stages' times of this drawing alone.
  host::ResetStageTimes();
  DrawingStart start = start_();
  if (start.key != job.key || start.document == nullptr) {
    // The state changed between the request and now: a newer request follows.
    job.promise.set_value(Refusal(409, "superseded"));
    return;
  }
  DrawingReceiver receiver;
  HostPreviewRequest request{start.document.get(), start.frame, start.sceneRevision,   &job.stop,
                             &TakeDrawing,         &receiver,   start.geometryRevision};
  const int32_t result = module_.Call(
      kModuleMessage, reinterpret_cast<void*>(static_cast<intptr_t>(kMessageDrawPreview)), &request,
      nullptr);
  // The receiver's answer stands only when the module reports kPreviewDrawn and the SVG was
  // written. A stop, whether reported or flagged, outranks every other result.
  DrawingAnswer answer = receiver.answer;
  if (result == kPreviewStopped || job.stop != 0)
    answer = Refusal(409, "superseded");
  else if (result == kPreviewNothingInView)
    answer = Refusal(422, "nothing of the scene is in view");
  else if (result == kPreviewNoMemory)
    answer = Refusal(500, "not enough memory for the drawing");
  else if (result != kPreviewDrawn || !receiver.written)
    answer = Refusal(500, "the module did not draw the frame");
  // Timed from before start_ runs, so the time covers taking the start state as well as drawing
  // and writing the SVG.
  answer.milliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
  // Refused drawings print no timing lines. The SVG's writing is appended as a last "svg" stage
  // after the module's own.
  if (timings_ != nullptr && answer.status == 200) {
    std::vector<host::StageTime> stages = host::StageTimes();
    stages.push_back(host::StageTime{"svg", receiver.svgMilliseconds});
    *timings_ << StageTimingLines(stages) << std::flush;
  }
  job.promise.set_value(std::move(answer));
}

DrawingAnswer PreviewWorker::Refusal(int status, const std::string& error) {
  DrawingAnswer answer;
  answer.status = status;
  answer.contentType = "application/json";
  answer.body = nlohmann::json{{"error", error}}.dump();
  return answer;
}

}  // namespace app::studio
