// Messages and formatted text lines; see message.h.
#include "base/message.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <mutex>

namespace scannav {

namespace {
// Innermost capture and scoped sink, outermost collapse of this thread;
// null: none.
thread_local MessageCapture* current_capture = nullptr;
thread_local ScopedMessageSink* current_sink = nullptr;
thread_local MessageCollapse* current_collapse = nullptr;

// The process-wide sink: the host's routing of the library's messages, the
// one setting the library keeps outside a workspace (it belongs to the host
// process, not to a navigation).
std::mutex process_sink_mutex;
MessageSink process_sink;

MessageSink sink_of_this_thread() {
  if (current_sink != nullptr) return current_sink->sink();  // only sinks with fn are made current
  const std::lock_guard<std::mutex> lock(process_sink_mutex);
  return process_sink;
}

// Hands text to sink as a NUL-terminated copy (cut to the capacity).
void deliver(MessageSink sink, std::string_view text) {
  char buf[kMessageSinkCapacity];
  const std::size_t n = text.size() < sizeof buf - 1 ? text.size() : sizeof buf - 1;
  std::memcpy(buf, text.data(), n);
  buf[n] = '\0';
  sink.fn(buf, sink.user);
}

// One line to its receiver (the route of message.h).
void route(std::string_view text) {
  if (current_capture != nullptr) {
    current_capture->append(text);
    return;
  }
  const MessageSink sink = sink_of_this_thread();
  if (sink.fn != nullptr) {
    deliver(sink, text);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}
}  // namespace

void message(std::string_view text) {
  if (current_collapse != nullptr && current_collapse->hold(text)) return;
  route(text);
}

MessageCollapse::MessageCollapse() noexcept : active_(current_collapse == nullptr) {
  if (active_) current_collapse = this;
}

MessageCollapse::~MessageCollapse() {
  if (!active_) return;
  current_collapse = nullptr;
  try {
    release();
  } catch (...) {  // a host's receiver that throws: the line is lost, nothing escapes
  }
}

bool MessageCollapse::hold(std::string_view text) {
  if (count_ > 0 && text == std::string_view(held_, length_)) {
    ++count_;
    return true;
  }
  release();
  if (text.size() >= sizeof held_) return false;
  std::memcpy(held_, text.data(), text.size());
  length_ = text.size();
  count_ = 1;
  return true;
}

void MessageCollapse::release() {
  if (count_ == 0 || !active_) return;
  const long n = count_;
  count_ = 0;
  if (n == 1) {
    route(std::string_view(held_, length_));
    return;
  }
  // The text, then its count, within the buffer (the text cut to make room).
  char count[32];
  const int c = std::snprintf(count, sizeof count, " (%ld times)", n);
  const std::size_t keep = std::min(length_, sizeof held_ - 1 - static_cast<std::size_t>(c));
  std::memcpy(held_ + keep, count, static_cast<std::size_t>(c));
  route(std::string_view(held_, keep + static_cast<std::size_t>(c)));
}

void set_process_message_sink(MessageSink sink) {
  const std::lock_guard<std::mutex> lock(process_sink_mutex);
  process_sink = sink.fn != nullptr ? sink : MessageSink{};
}

ScopedMessageSink::ScopedMessageSink(MessageSink sink) : sink_(sink), outer_(current_sink) {
  if (sink_.fn != nullptr) current_sink = this;
}
ScopedMessageSink::~ScopedMessageSink() {
  if (current_sink == this) current_sink = outer_;
}

MessageCapture::MessageCapture() : outer_(current_capture) { current_capture = this; }
MessageCapture::~MessageCapture() { current_capture = outer_; }
void MessageCapture::append(std::string_view line) {
  text_.append(line);
  text_.push_back('\n');
}

void Line::append(const char* s, int n) {
  for (int k = 0; k < n && n_ < kCapacity; ++k) buf_[n_++] = s[k];
}

void Line::stars(int w) {
  for (int k = 0; k < w && n_ < kCapacity; ++k) buf_[n_++] = '*';
}

Line& Line::text(std::string_view s) {
  append(s.data(), static_cast<int>(s.size()));
  return *this;
}

Line& Line::i(long v, int w) {
  char tmp[32];
  int n = std::snprintf(tmp, sizeof tmp, "%*ld", w, v);
  if (n > w) stars(w); else append(tmp, n);
  return *this;
}

Line& Line::f(double v, int w, int d) {
  char tmp[400];
  int n = std::snprintf(tmp, sizeof tmp, "%*.*f", w, d, v);
  if (n < 0 || n > w) stars(w); else append(tmp, n);
  return *this;
}

template <class T>
Line& Line::free_item(T v) {
  char tmp[64];
  const auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
  append(" ", 1);
  append(tmp, static_cast<int>(r.ptr - tmp));
  return *this;
}

Line& Line::item(long v) { return free_item(v); }
Line& Line::item(float v) { return free_item(v); }
Line& Line::item(double v) { return free_item(v); }

void Line::write(std::FILE* out) const {
  std::fwrite(buf_, 1, static_cast<std::size_t>(n_), out);
  std::fputc('\n', out);
}

}  // namespace scannav
