// readqc: the quality-control parameters navqc from "$NAVQC/navqc.dat".
//
// Returned: qc      navqc, words 1..25 in order (values read before a
//                   failure are stored, the other words keep their content)
//           status  0 all 25 values read; -1 otherwise
// Notes:    Messages: " READQC: unable to open the file navqc.dat" when the
//           file cannot be opened (also when NAVQC is not set, after the
//           message naming it), " READQC: not all nav parameters provided in
//           the QC file" when the file ends or a field is unreadable first.
// Called:   read_parameter_file (expand_env_path, inline_)
#include <iterator>

#include "src/driver/driver.h"

namespace scannav {

namespace {

constexpr int kNameLength = 80;

// Word kinds of navqc: 1-12 real, 13-14 integer, 15-25 real.
constexpr WordRun kNavqcWords[] = {{WordKind::real, 12}, {WordKind::integer, 2}, {WordKind::real, 11}};
static_assert(words_of(kNavqcWords) * 4 == sizeof(navqc));

}  // namespace

void readqc(navqc& qc, int& status) {
  status = read_parameter_file("$NAVQC/navqc.dat", kNameLength, kNavqcWords, static_cast<int>(std::size(kNavqcWords)), &qc,
                               " READQC: unable to open the file navqc.dat",
                               " READQC: not all nav parameters provided in the QC file");
}

}  // namespace scannav
