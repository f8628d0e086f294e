// scannav settings: what a host tells the library besides its records.
//
// One Settings object travels with each navigator (scannav/navigator.h)
// from the host down to the routines that use it: the directories of the
// files the library reads, the earth-orientation file, the catalogue
// number of the spacecraft, the wait for the elements-file lock and the
// texts of the old-elements banner. Below its entries the library reads no
// environment variable. The C entries (scannav.h) build their settings
// from the environment variables named beside each member, at every call;
// a C++ host builds a Settings itself, or takes the environment's with
// settings_from_environment (navigator.h).
//
// The values are not checked here: a bad one gives the library's message
// and status where it is used, as for the environment variable.
#ifndef SCANNAV_SETTINGS_H
#define SCANNAV_SETTINGS_H

#include <string>

namespace scannav {

// The environment variables of the settings, one per member below.
namespace environment {
inline constexpr const char* kNavctl = "NAVCTL";
inline constexpr const char* kNavqc = "NAVQC";
inline constexpr const char* kOrbctl = "ORBCTL";
inline constexpr const char* kElements = "ELEMENTS";
inline constexpr const char* kNorad = "NORAD";
inline constexpr const char* kEopFile = "SCANNAV_EOP";
inline constexpr const char* kNoradId = "SCANNAV_NORAD_ID";
inline constexpr const char* kElementsLockTimeout = "SCANNAV_ELEMENTS_LOCK_TIMEOUT";
inline constexpr const char* kElementsSource = "SCANNAV_ELEMENTS_SOURCE";
inline constexpr const char* kOperatorContact = "SCANNAV_OPERATOR_CONTACT";
}  // namespace environment

// The longest wait for the elements-file lock when none is set, s.
inline constexpr double kElementsLockTimeoutDefault = 60.0;

// Directories of the files the library reads; the file names "$NAVCTL/..."
// take their directory from the member of that name. An empty member is a
// directory not set: a file in it gives the library's message ("... is not
// set or is empty") and status.
struct Directories {
  std::string navctl;    // navctl.dat, hs_cal.dat (NAVCTL)
  std::string navqc;     // navqc.dat (NAVQC)
  std::string orbctl;    // orbctl.nml (ORBCTL)
  std::string elements;  // elements.dat (ELEMENTS), read and rewritten
  std::string norad;     // two-line element files (NORAD)
};

struct Settings {
  Directories directories;
  // IERS finals file of UT1 - UTC and polar motion (SCANNAV_EOP); empty:
  // UT1 = UTC and no polar motion.
  std::string eop_file;
  // NORAD catalogue number of the spacecraft, exactly five digits
  // (SCANNAV_NORAD_ID), for getorbit and the orbit messages; empty:
  // getorbit's default number.
  std::string norad_id;
  // Longest wait for the elements-file lock, s, >= 0 (0 tries once)
  // (SCANNAV_ELEMENTS_LOCK_TIMEOUT). A value that is not a finite number
  // >= 0 is reported when the lock is taken, and the default used.
  double elements_lock_timeout = kElementsLockTimeoutDefault;
  // Where a newer elements file is found, and the spacecraft operator's
  // contact, for the banner of elements too old (SCANNAV_ELEMENTS_SOURCE,
  // SCANNAV_OPERATOR_CONTACT); empty: the library's default texts.
  std::string elements_source;
  std::string operator_contact;
};

}  // namespace scannav

#endif  // SCANNAV_SETTINGS_H
