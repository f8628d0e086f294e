// Messages and formatted text lines.
//
// Every line the library prints goes through message(), which hands the text
// exactly as given (a run of equal lines collapsed while a MessageCollapse
// is in force, below) to the first of:
//   1. the innermost MessageCapture of the calling thread (tests);
//   2. the innermost ScopedMessageSink of the calling thread whose sink is
//      set (a Navigator with a sink of its own, during its calls);
//   3. the process-wide sink (set_process_message_sink), when set;
//   4. standard output, followed by a newline.
//
// Line builds one line in a fixed buffer (no allocation) with the field forms
// the library's messages and diagnostic files use:
//   text("...")        literal text;
//   i(v, w)            integer right-aligned in w columns (w asterisks if it
//                      does not fit), the Fortran Iw form;
//   f(v, w, d)         real right-aligned in w columns with d decimals
//                      (w asterisks if it does not fit), the Fortran Fw.d form;
//   item(v)            free format: one blank, then the value (integers in
//                      decimal, reals in their shortest round-trip form).
// A free-format line therefore starts with one blank and separates its values
// by blanks: Line().item(l).item(tilt).
#ifndef SCANNAV_MESSAGE_H
#define SCANNAV_MESSAGE_H

#include <cstdio>
#include <string>
#include <string_view>

namespace scannav {

// Print one line, routed as described above.
void message(std::string_view text);

// A receiver of message lines: fn(text, user) with text one line without
// its newline, NUL-terminated and valid during the call only (lines longer
// than kMessageSinkCapacity - 1 bytes are cut there). fn null: no sink.
using MessageSinkFunction = void (*)(const char* text, void* user);
struct MessageSink {
  MessageSinkFunction fn = nullptr;
  void* user = nullptr;
};
constexpr int kMessageSinkCapacity = 2048;  // bytes handed to a sink, with the NUL

// Sets the process-wide sink (fn null: standard output again). Safe to call
// from any thread; a line being delivered at that moment may still reach
// the previous sink.
void set_process_message_sink(MessageSink sink);

// Routes the calling thread's lines to sink while it lives (when sink.fn is
// not null; otherwise the lines take the route they would take without it).
class ScopedMessageSink {
 public:
  explicit ScopedMessageSink(MessageSink sink);
  ~ScopedMessageSink();
  ScopedMessageSink(const ScopedMessageSink&) = delete;
  ScopedMessageSink& operator=(const ScopedMessageSink&) = delete;
  MessageSink sink() const { return sink_; }

 private:
  MessageSink sink_;
  ScopedMessageSink* outer_;
};

// While it lives (the span of one call of an entry), a run of equal lines
// of the calling thread is held and handed on as one line: the text as
// given when it came once, else the text followed by " (N times)". A held
// line goes on when a different line comes and when the scope ends, so
// lines keep their order. Lines longer than kMessageSinkCapacity - 1 bytes
// are not held. Nested scopes leave the work to the outermost. No
// allocation: the held line lives in the scope's fixed buffer.
class MessageCollapse {
 public:
  MessageCollapse() noexcept;
  ~MessageCollapse();
  MessageCollapse(const MessageCollapse&) = delete;
  MessageCollapse& operator=(const MessageCollapse&) = delete;
  // Takes text into the run; false when text is not held (too long).
  bool hold(std::string_view text);
  // Hands the held run on now, if any (what a receiver throws goes to the
  // caller; the destructor, which does the same, lets nothing escape).
  void release();

 private:
  char held_[kMessageSinkCapacity];
  std::size_t length_ = 0;
  long count_ = 0;  // lines of the held run; 0 none
  bool active_;     // the outermost scope of this thread
};

// Collects the message lines of the calling thread while it lives.
class MessageCapture {
 public:
  MessageCapture();
  ~MessageCapture();
  MessageCapture(const MessageCapture&) = delete;
  MessageCapture& operator=(const MessageCapture&) = delete;
  // All lines captured so far, each ending in a newline.
  const std::string& text() const { return text_; }
  void append(std::string_view line);

 private:
  std::string text_;
  MessageCapture* outer_;
};

class Line {
 public:
  Line() = default;
  Line& text(std::string_view s);
  Line& i(long v, int w);
  Line& f(double v, int w, int d);
  Line& item(long v);
  Line& item(int v) { return item(static_cast<long>(v)); }
  Line& item(float v);
  Line& item(double v);
  std::string_view str() const { return std::string_view(buf_, static_cast<std::size_t>(n_)); }
  // Print through message().
  void put() const { message(str()); }
  // Write to a diagnostic file, with a newline.
  void write(std::FILE* out) const;

 private:
  static constexpr int kCapacity = 512;  // longest line kept; the rest is cut
  void append(const char* s, int n);
  void stars(int w);
  template <class T>
  Line& free_item(T v);  // one blank, then v in its shortest form
  char buf_[kCapacity];
  int n_ = 0;
};

}  // namespace scannav

#endif  // SCANNAV_MESSAGE_H
