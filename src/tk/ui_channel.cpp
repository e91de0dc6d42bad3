#include "tk/ui_channel.h"

namespace brelquin::tk {
namespace {

// While work keeps arriving the event queue never runs dry, and Tk redraws
// only when it does. Running idle handlers at this pace after serving work
// keeps the window painted (and the spinner turning) during a flood.
constexpr std::chrono::milliseconds REDRAW_INTERVAL{30};

}  // namespace

bool UiChannel::run(const std::function<void()>& work) {
  if (Tcl_GetCurrentThread() == ui_thread_) {
    work();
    return true;
  }
  Request request{&work, false, false, nullptr};
  {
    std::lock_guard lock(mutex_);
    if (!open_) return false;
    pending_.push_back(&request);
  }
  Tcl_ThreadAlert(ui_thread_);
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [&] { return request.done; });
  if (request.error) std::rethrow_exception(request.error);
  return request.ran;
}

bool UiChannel::has_pending() {
  std::lock_guard lock(mutex_);
  return !pending_.empty();
}

UiChannel::Request* UiChannel::take_next() {
  std::lock_guard lock(mutex_);
  if (pending_.empty()) return nullptr;
  Request* request = pending_.front();
  pending_.pop_front();
  return request;
}

void UiChannel::finish(Request& request, bool ran) {
  std::lock_guard lock(mutex_);
  request.ran = ran;
  request.done = true;
  finished_.notify_all();
}

void UiChannel::close() {
  std::lock_guard lock(mutex_);
  open_ = false;
  for (Request* request : pending_) request->done = true;
  pending_.clear();
  finished_.notify_all();
}

UiPump::UiPump() : channel_(new UiChannel(Tcl_GetCurrentThread())) {
  Tcl_CreateEventSource(setup, check, this);
}

UiPump::~UiPump() {
  Tcl_DeleteEventSource(setup, check, this);
  Tcl_DeleteEvents(is_ours, this);
  channel_->close();
}

void UiPump::setup(ClientData data, int flags) {
  if (!(flags & TCL_FILE_EVENTS)) return;
  auto* pump = static_cast<UiPump*>(data);
  if (pump->channel_->has_pending()) {
    Tcl_Time no_wait{0, 0};
    Tcl_SetMaxBlockTime(&no_wait);
  }
}

void UiPump::check(ClientData data, int flags) {
  if (!(flags & TCL_FILE_EVENTS)) return;
  auto* pump = static_cast<UiPump*>(data);
  if (pump->event_queued_ || !pump->channel_->has_pending()) return;
  auto* event = reinterpret_cast<Event*>(ckalloc(sizeof(Event)));
  event->header.proc = handle;
  event->header.nextPtr = nullptr;
  event->pump = pump;
  pump->event_queued_ = true;
  Tcl_QueueEvent(&event->header, TCL_QUEUE_TAIL);
}

int UiPump::handle(Tcl_Event* event, int flags) {
  if (!(flags & TCL_FILE_EVENTS)) return 0;
  UiPump* pump = reinterpret_cast<Event*>(event)->pump;
  pump->event_queued_ = false;
  pump->serve();
  return 1;
}

int UiPump::is_ours(Tcl_Event* event, ClientData data) {
  return event->proc == handle && reinterpret_cast<Event*>(event)->pump == data;
}

void UiPump::serve() {
  // One request per event: when many jobs hand over work at once, window
  // events and timers still get their turn between two of them.
  if (UiChannel::Request* request = channel_->take_next()) {
    try {
      (*request->work)();
    } catch (...) {
      request->error = std::current_exception();
    }
    channel_->finish(*request, true);
  }
  redraw_if_due();
}

void UiPump::redraw_if_due() {
  const auto now = std::chrono::steady_clock::now();
  if (now - last_redraw_ < REDRAW_INTERVAL) return;
  last_redraw_ = now;
  while (Tcl_DoOneEvent(TCL_IDLE_EVENTS | TCL_DONT_WAIT)) {
  }
}

}  // namespace brelquin::tk
