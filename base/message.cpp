// Messages and formatted text lines; see message.h.
#include "base/message.h"

#include <charconv>

namespace scannav {

namespace {
// Innermost capture of this thread; null: lines go to standard output.
thread_local MessageCapture* current_capture = nullptr;
}  // namespace

void message(std::string_view text) {
  if (current_capture != nullptr) {
    current_capture->append(text);
    return;
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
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
