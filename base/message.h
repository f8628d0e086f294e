// Messages and formatted text lines.
//
// Every line the library prints goes through message(): one line on standard
// output, the text exactly as given, followed by a newline. A test (or a host
// thread) can redirect the lines of its own thread with a MessageCapture.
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

// Print one line (the text plus a newline) on standard output, or into the
// innermost MessageCapture of the calling thread.
void message(std::string_view text);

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
