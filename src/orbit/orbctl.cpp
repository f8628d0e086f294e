// read_orbctl, echo_orbctl: the orbit control group &orbctl.
//
// read_orbctl
// Given:    path  NUL-terminated name of the control file (orbctl.nml)
// Given and returned:
//           ctl   orbctl_values: the variables the group names are set; the
//                 others keep their values
// Returns:  int, 0 the group was read; -1 failure (message printed, ctl
//           unchanged)
// Notes: 1. The file is text of at most 32768 bytes. A '!' starts a comment
//           that runs to the end of its line. Text before the group is
//           skipped; the group starts with "&orbctl" and ends with '/';
//           text after it is ignored. Names are case-insensitive.
//        2. An assignment is name = values or name(k) = values (values fill
//           the elements from k on; elements not reached keep their
//           values). Values are separated by commas or blanks, also across
//           lines; an empty place between commas leaves its element as it
//           is; r*v repeats v r times and r* leaves r elements.
//        3. Values: reals in decimal or exponent form (E or D), integers as
//           optionally signed digits, logicals as T, F, .T., .F., TRUE,
//           FALSE, .TRUE., .FALSE. (any case). Non-finite reals are refused.
//        4. Failures (each one message, " ORBCOMP: orbctl.nml ..."): the
//           file cannot be opened, read or is too long; no group; an unknown
//           name; a subscript outside the array; a value that is not of the
//           variable's kind; more values than elements; no closing '/'.
//           The group is parsed into a copy, so nothing is set on failure.
//        5. li and mi above the degree and order of the gravity model
//           (kOrbitMaxDegree, kOrbitMaxOrder) are capped there, with one
//           message naming the values read.
//
// echo_orbctl
// Given:    ctl   orbctl_values
// Notes:    Prints " &orbctl", one line " name = v1, v2, ..." per variable
//           in the order of the table below, and " /". Reals are written in
//           their shortest round-trip form, logicals as T or F.
// Called: Line, message
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/message.h"
#include "base/number_text.h"
#include "src/orbit/orbit_determination.h"

namespace scannav {

namespace {

constexpr std::size_t kMaxFileBytes = 32768;
constexpr std::size_t kMaxValueChars = 64;  // longest value written in the file
constexpr std::string_view kGroup = "&orbctl";
constexpr char kComment = '!';
constexpr char kEndGroup = '/';

enum class Kind { real, integer, logical };

struct Variable {
  std::string_view name;
  Kind kind;
  int count;
};

// The variables of the group, in the order they are echoed.
constexpr Variable kVariables[] = {
    {"updtol", Kind::real, kElements}, {"s0", Kind::real, kElements}, {"gps_scal_p", Kind::real, 1},
    {"fit", Kind::logical, 1},         {"nmin", Kind::integer, 1},    {"iplt", Kind::integer, 1},
    {"pmaglm", Kind::real, 2},         {"li", Kind::integer, 1},      {"mi", Kind::integer, 1},
    {"ndmax", Kind::integer, 1}};
constexpr int kNumVariables = static_cast<int>(sizeof kVariables / sizeof kVariables[0]);

// Storage of element k (0-based) of variable v (orbctl_values, const or
// not); exactly one of the pointers r, i, l is set.
template <class Values>
auto slot_of(Values& c, int v, int k) {
  struct {
    decltype(&c.gps_scal_p) r = nullptr;
    decltype(&c.nmin) i = nullptr;
    decltype(&c.fit) l = nullptr;
  } s;
  switch (v) {
    case 0: s.r = &c.updtol[k]; break;
    case 1: s.r = &c.s0[k]; break;
    case 2: s.r = &c.gps_scal_p; break;
    case 3: s.l = &c.fit; break;
    case 4: s.i = &c.nmin; break;
    case 5: s.i = &c.iplt; break;
    case 6: s.r = &c.pmaglm[k]; break;
    case 7: s.i = &c.li; break;
    case 8: s.i = &c.mi; break;
    default: s.i = &c.ndmax; break;
  }
  return s;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (std::tolower(static_cast<unsigned char>(a[k])) != std::tolower(static_cast<unsigned char>(b[k]))) return false;
  }
  return true;
}

int find_variable(std::string_view name) {
  for (int v = 0; v < kNumVariables; ++v) {
    if (same_name(name, kVariables[v].name)) return v;
  }
  return -1;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
bool is_name_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }
// Characters that end a value.
bool ends_value(char c) { return is_blank(c) || c == ',' || c == kEndGroup || c == '=' || c == '(' || c == ')'; }

// Parses one real of the group from text; false when it is not one.
bool read_real(std::string_view text, double& value) {
  return text.size() <= kMaxValueChars && parse_real(text, NumberForm{}, value);
}

bool parse_logical(std::string_view text, bool& value) {
  if (!text.empty() && text.front() == '.') text.remove_prefix(1);
  if (!text.empty() && text.back() == '.') text.remove_suffix(1);
  if (same_name(text, "t") || same_name(text, "true")) {
    value = true;
    return true;
  }
  if (same_name(text, "f") || same_name(text, "false")) {
    value = false;
    return true;
  }
  return false;
}

// The group parser over the comment-free text of the file.
class Parser {
 public:
  Parser(std::string_view text, orbctl_values& values) : text_(text), values_(values) {}

  // Parses the group into values; false after its message.
  bool run() {
    if (!find_group()) return fail("has no group &orbctl");
    for (;;) {
      skip_blanks();
      if (at_end()) return fail("group &orbctl is not closed by '/'");
      if (peek() == kEndGroup) return true;
      if (!assignment()) return false;
    }
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return at_end() ? '\0' : text_[pos_]; }
  void skip_blanks() {
    while (!at_end() && is_blank(text_[pos_])) ++pos_;
  }

  int line_number() const {
    int line = 1;
    for (std::size_t k = 0; k < pos_ && k < text_.size(); ++k) line += text_[k] == '\n' ? 1 : 0;
    return line;
  }

  bool fail(std::string_view what) const {
    Line().text(" ORBCOMP: orbctl.nml ").text(what).text(" (line").item(line_number()).text(")").put();
    return false;
  }
  bool fail(std::string_view what, std::string_view item) const {
    Line().text(" ORBCOMP: orbctl.nml ").text(what).text(" '").text(item).text("' (line").item(line_number())
        .text(")").put();
    return false;
  }

  bool bad_value(std::string_view var, std::string_view item) const {
    Line().text(" ORBCOMP: orbctl.nml bad value '").text(item).text("' for ").text(var).text(" (line")
        .item(line_number()).text(")").put();
    return false;
  }

  // Moves past "&orbctl" (case-insensitive, not followed by a name
  // character); false when the text has none.
  bool find_group() {
    for (; pos_ + kGroup.size() <= text_.size(); ++pos_) {
      const bool at_token = pos_ == 0 || is_blank(text_[pos_ - 1]);
      if (at_token && same_name(text_.substr(pos_, kGroup.size()), kGroup) &&
          !is_name_char(pos_ + kGroup.size() < text_.size() ? text_[pos_ + kGroup.size()] : ' ')) {
        pos_ += kGroup.size();
        return true;
      }
    }
    return false;
  }

  std::string_view name() {
    const std::size_t first = pos_;
    if (is_name_start(peek())) {
      while (!at_end() && is_name_char(text_[pos_])) ++pos_;
    }
    return text_.substr(first, pos_ - first);
  }

  std::string_view value_text() {
    const std::size_t first = pos_;
    while (!at_end() && !ends_value(text_[pos_])) ++pos_;
    return text_.substr(first, pos_ - first);
  }

  // True when the text from the current position is a name followed by
  // '(' or '=': the next assignment. The position is not moved.
  bool next_is_assignment() {
    const std::size_t saved = pos_;
    const bool named = !name().empty();
    skip_blanks();
    const bool result = named && (peek() == '=' || peek() == '(');
    pos_ = saved;
    return result;
  }

  // Optional "(k)" after a name: k is the 1-based first element.
  bool subscript(const Variable& var, int& k) {
    k = 1;
    skip_blanks();
    if (peek() != '(') return true;
    ++pos_;
    skip_blanks();
    const std::string_view index = value_text();
    skip_blanks();
    int32_t v = 0;
    if (!parse_integer(index, v) || peek() != ')') return fail("bad subscript of", var.name);
    ++pos_;
    if (v < 1 || v > var.count) return fail("subscript out of range for", var.name);
    k = v;
    return true;
  }

  bool assignment() {
    const std::string_view nm = name();
    if (nm.empty()) {
      std::size_t end = pos_;
      while (end < text_.size() && !is_blank(text_[end])) ++end;
      return fail("expected a variable name at", text_.substr(pos_, end - pos_));
    }
    const int v = find_variable(nm);
    if (v < 0) return fail("unknown name", nm);
    int k = 1;
    if (!subscript(kVariables[v], k)) return false;
    skip_blanks();
    if (peek() != '=') return fail("expected '=' after", nm);
    ++pos_;
    return values(v, k);
  }

  // The values of variable v from element k on, up to the next
  // assignment or the end of the group.
  bool values(int v, int k) {
    const Variable& var = kVariables[v];
    bool expecting = true;  // no value since the '=' or the last comma
    for (;;) {
      skip_blanks();
      if (at_end() || peek() == kEndGroup) return true;
      if (peek() == ',') {
        ++pos_;
        if (expecting && ++k > var.count + 1) return fail("too many values for", var.name);
        expecting = true;
        continue;
      }
      if (next_is_assignment()) return true;
      const std::string_view item = value_text();
      if (item.empty()) return fail("unexpected character in the values of", var.name);
      if (!store(v, item, k)) return false;
      expecting = false;
    }
  }

  // Stores one item (v, r*v or r*) from element k on and advances k.
  bool store(int v, std::string_view item, int& k) {
    const Variable& var = kVariables[v];
    int32_t repeat = 1;
    const std::size_t star = item.find('*');
    if (star != std::string_view::npos) {
      if (!parse_integer(item.substr(0, star), repeat) || repeat < 1 || item[0] == '+' || item[0] == '-') {
        return fail("bad repeat count in", item);
      }
      item.remove_prefix(star + 1);
    }
    if (repeat > var.count - k + 1) return fail("too many values for", var.name);
    for (int r = 0; r < repeat; ++r, ++k) {
      if (item.empty()) continue;  // r*: elements left as they are
      const auto s = slot_of(values_, v, k - 1);
      const bool ok = var.kind == Kind::real      ? read_real(item, *s.r)
                      : var.kind == Kind::integer ? parse_integer(item, *s.i)
                                                  : parse_logical(item, *s.l);
      if (!ok) return bad_value(var.name, item);
    }
    return true;
  }

  std::string_view text_;
  orbctl_values& values_;
  std::size_t pos_ = 0;
};

// Reads the file into buf (comments blanked); its length, or -1 after a
// message when it cannot be opened or read or is too long.
long load(const char* path, char* buf) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) {
    message(" ORBCOMP: unable to open the file orbctl.nml");
    return -1;
  }
  const std::size_t n = std::fread(buf, 1, kMaxFileBytes + 1, f);
  const bool error = std::ferror(f) != 0;
  std::fclose(f);
  if (error) {
    message(" ORBCOMP: error reading the file orbctl.nml");
    return -1;
  }
  if (n > kMaxFileBytes) {
    Line().text(" ORBCOMP: orbctl.nml is longer than").item(static_cast<long>(kMaxFileBytes)).text(" bytes").put();
    return -1;
  }
  bool comment = false;
  for (std::size_t k = 0; k < n; ++k) {
    if (buf[k] == '\n') comment = false;
    else if (buf[k] == kComment) comment = true;
    if (comment) buf[k] = ' ';
  }
  return static_cast<long>(n);
}

}  // namespace

int read_orbctl(const char* path, orbctl_values& ctl) {
  char buf[kMaxFileBytes + 1];
  const long n = load(path, buf);
  if (n < 0) return -1;
  orbctl_values parsed = ctl;
  if (!Parser(std::string_view(buf, static_cast<std::size_t>(n)), parsed).run()) return -1;
  if (parsed.li > kOrbitMaxDegree || parsed.mi > kOrbitMaxOrder) {
    Line().text(" ORBCOMP: orbctl.nml li, mi =").item(parsed.li).text(",").item(parsed.mi)
        .text(" capped at the gravity model's").item(kOrbitMaxDegree).text(",").item(kOrbitMaxOrder).put();
    parsed.li = std::min(parsed.li, kOrbitMaxDegree);
    parsed.mi = std::min(parsed.mi, kOrbitMaxOrder);
  }
  ctl = parsed;
  return 0;
}

void echo_orbctl(const orbctl_values& ctl) {
  Line().text(" ").text(kGroup).put();
  for (int v = 0; v < kNumVariables; ++v) {
    const Variable& var = kVariables[v];
    Line line;
    line.text(" ").text(var.name).text(" =");
    for (int k = 0; k < var.count; ++k) {
      if (k > 0) line.text(",");
      const auto s = slot_of(ctl, v, k);
      if (var.kind == Kind::real) line.item(*s.r);
      else if (var.kind == Kind::integer) line.item(*s.i);
      else line.text(*s.l ? " T" : " F");
    }
    line.put();
  }
  Line().text(" /").put();
}

}  // namespace scannav
