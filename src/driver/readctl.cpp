// readctl: the control parameters navctl from "$NAVCTL/navctl.dat".
//
// Returned: ctl     navctl, words 1..88 in order (values read before a
//                   failure are stored, the other words keep their content)
//           status  0 all 88 values read; -1 otherwise
// Notes:    Messages: " READCTL: unable to open the file navctl.dat" when
//           the file cannot be opened (also when NAVCTL is not set, after
//           the message naming it), " READCTL: not all nav parameters
//           provided." when the file ends or a field is unreadable first.
// Called:   read_parameter_file (expand_env_path, inline_)
#include <iterator>

#include "src/driver/driver.h"

namespace scannav {

namespace {

constexpr int kNameLength = 256;

// Word kinds of navctl: 1-2 integer, 3 real, 4-7 integer, 8-87 real, 88 integer.
constexpr WordRun kNavctlWords[] = {{WordKind::integer, 2}, {WordKind::real, 1}, {WordKind::integer, 4},
                                    {WordKind::real, 80}, {WordKind::integer, 1}};
static_assert(words_of(kNavctlWords) * 4 == sizeof(navctl));

}  // namespace

void readctl(navctl& ctl, int& status) {
  status = read_parameter_file("$NAVCTL/navctl.dat", kNameLength, kNavctlWords, static_cast<int>(std::size(kNavctlWords)), &ctl,
                               " READCTL: unable to open the file navctl.dat",
                               " READCTL: not all nav parameters provided.");
}

}  // namespace scannav
