// navsim: the files of a pass directory (docs/frames-file.md,
// docs/truth-file.md; the parameter files and the elements file in the
// library's own formats).
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "companion/companion.h"
#include "companion/elements_record.h"
#include "tools/navsim/frames_file.h"
#include "base/message.h"
#include "companion/orbit_model.h"
#include "tools/navsim/pass.h"
#include "scannav/navigator.h"

namespace navsim {

namespace {

namespace fs = std::filesystem;

std::string path_in(const Pass& p, const char* name) { return (fs::path(p.opt.out) / name).string(); }

void fail(const std::string& what) { throw std::runtime_error(what); }

void write_frames(const Pass& p) {
  const std::string name = path_in(p, "frames.dat");
  std::string why;
  if (!write_frames_file(name, p.frames, p.opt.gac ? SCANNAV_GAC_LINES_PER_FRAME : 1, why)) fail(why);
}

void write_truth(const Pass& p) {
  const std::string name = path_in(p, "truth.csv");
  std::FILE* f = std::fopen(name.c_str(), "w");
  if (f == nullptr) fail("cannot write " + name + ": " + std::strerror(errno));
  const CivilTime s = civil_time(p.start);
  std::fprintf(f, "# scannav truth 1\n");
  std::fprintf(f, "# mode %s\n", p.opt.gac ? "GAC" : "LAC");
  std::fprintf(f, "# seed %llu\n", static_cast<unsigned long long>(p.opt.seed));
  std::fprintf(f, "# start %04d-%02d-%02d %.3f\n", s.year, s.month, s.day, s.seconds);
  std::fprintf(f, "# scan_angle_deg %.4f\n", p.opt.scan_angle);
  std::fprintf(f,
               "line,frame,year,day,seconds,x,y,z,vx,vy,vz,yaw,roll,pitch,tilt,sunlit,lat,lon,"
               "gx,gy,gz,fx,fy,fz,lx,ly,lz,faults,sx,sy,sz\n");
  for (const TruthLine& l : p.truth) {
    const CivilTime c = civil_time(l.t);
    double lat = 0.0, lon = 0.0;
    geodetic(l.centre, (1.0 - 1.0 / 298.257) * (1.0 - 1.0 / 298.257), lat, lon);
    std::fprintf(f, "%d,%d,%d,%d,%.6f", l.line, l.frame, c.year, c.yday, c.seconds);
    std::fprintf(f, ",%.6f,%.6f,%.6f,%.9f,%.9f,%.9f", l.pos[0], l.pos[1], l.pos[2], l.vel[0], l.vel[1], l.vel[2]);
    std::fprintf(f, ",%.9f,%.9f,%.9f,%.9f,%d,%.9f,%.9f", l.yaw, l.roll, l.pitch, l.tilt, l.sunlit, lat, lon);
    for (const Vec* g : {&l.centre, &l.first, &l.last}) std::fprintf(f, ",%.6f,%.6f,%.6f", (*g)[0], (*g)[1], (*g)[2]);
    std::fprintf(f, ",%d,%.12f,%.12f,%.12f\n", l.faults, l.sun[0], l.sun[1], l.sun[2]);
  }
  if (std::fclose(f) != 0) fail("cannot write " + name);
}

// Copies a parameter file, replacing the value of its value line number
// `line` (1-based, comments not counted) by value when value is not empty.
void copy_parameters(const Pass& p, const char* name, int line, const std::string& value) {
  const std::string from = (fs::path(p.opt.params) / name).string();
  std::ifstream in(from);
  if (!in) fail("cannot read " + from);
  std::ostringstream out;
  std::string text;
  int n = 0;
  while (std::getline(in, text)) {
    if (text.empty() || text[0] != '!') {
      if (++n == line && !value.empty()) {
        char field[16];
        std::snprintf(field, sizeof field, "%12s", value.c_str());
        text = std::string(field) + (text.size() > 12 ? text.substr(12) : "");
      }
    }
    out << text << '\n';
  }
  const std::string to = path_in(p, name);
  std::ofstream o(to);
  o << out.str();
  if (!o) fail("cannot write " + to);
}

void write_orbctl(const Pass& p) {
  const std::string name = path_in(p, "orbctl.nml");
  std::ofstream o(name);
  o << "! Orbit control group of a simulated pass (navsim): the defaults, with the\n"
       "! fit of the stored elements to the GPS vectors switched on (fit = F).\n"
       "&orbctl\n"
       "  updtol = 0.002, 1.0e-5, 0.001, 0.001, 0.1, 0.001,\n"
       "  s0 = 1.0e4, 4.0e6, 4.0e6, 4.0e5, 4.0e5, 4.0e5,\n"
       "  gps_scal_p = 1.0,\n"
       "  fit = F,\n"
       "  nmin = 3,\n"
       "  iplt = 0,\n"
       "  pmaglm = 7070.0, 7110.0,\n"
       "  li = 30,\n"
       "  mi = 30,\n"
       "  ndmax = 7\n"
       "/\n";
  if (!o) fail("cannot write " + name);
}

// The lines of the earth-orientation data the truth used (eop.txt, the IERS
// finals format), when there are any.
void write_eop(const Pass& p) {
  if (p.earth.days.empty()) return;
  const std::string name = path_in(p, "eop.txt");
  std::ofstream o(name);
  for (const EopDay& d : p.earth.days) o << d.line << '\n';
  if (!o) fail("cannot write " + name);
}

// Mean elements of the truth at the epoch, in the library's definition,
// moved off by the offsets of the options.
scannav::ElementSet stored_elements(const Pass& p) {
  const CivilTime c = civil_time(p.epoch);
  scannav::ElementSet set;
  set.year = c.year;
  set.day = c.yday;
  set.seconds = c.seconds;
  // The truth's inertial state (GCRS) in the library's inertial frame, the
  // true equator and equinox of date (the rate of the rotation, 1e-12 rad/s,
  // neglected in the velocity).
  const Mat npb = gcrs_to_tod(p.earth, p.epoch);
  const Vec r = mul(npb, Vec{p.stored_state[0], p.stored_state[1], p.stored_state[2]});
  const Vec v = mul(npb, Vec{p.stored_state[3], p.stored_state[4], p.stored_state[5]});
  const double inertial[6] = {r[0], r[1], r[2], v[0], v[1], v[2]};
  const double current[6] = {};
  int32_t status = 0;
  scannav::state_to_mean_elements(inertial, scannav::kOrbitGe, scannav::kOrbitJ2, current, set.el, status);
  if (status != 0) fail("no mean elements for the truth at the epoch");
  set.el[0] += p.opt.da;
  set.el[1] = std::fabs(set.el[1] + p.opt.de);
  set.el[2] += p.opt.di;
  set.el[3] = std::fmod(set.el[3] + p.opt.draan + 360.0, 360.0);
  set.el[5] = std::fmod(set.el[5] + p.opt.du + 360.0, 360.0);  // argument of latitude moved with M
  set.cdrg = 0.0;
  set.init = scannav::kElementsDetermined;
  return set;
}

void write_elements(const Pass& p, const scannav::ElementSet& set) {
  const std::string name = path_in(p, "elements.dat");
  std::FILE* f = std::fopen(name.c_str(), "wb");
  if (f == nullptr) fail("cannot write " + name + ": " + std::strerror(errno));
  unsigned char header[scannav::kElementsRecordBytes], record[scannav::kElementsRecordBytes];
  scannav::encode_header(header);
  scannav::encode_set(set, record);
  bool ok = scannav::write_record(f, 1, header) && scannav::write_record(f, scannav::kElementsFirstSet, record);
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) fail("cannot write " + name);
}

// Checksum digit of a two-line-element line: digits summed, each minus sign
// counting 1, modulo 10.
int tle_checksum(const std::string& s) {
  int sum = 0;
  for (char c : s) {
    if (c >= '0' && c <= '9') sum += c - '0';
    if (c == '-') sum += 1;
  }
  return sum % 10;
}

// The two-line elements of the stored set, in $NORAD/selDDDYY.dat of the
// start date, for the catalogue number of the environment's settings
// (SCANNAV_NORAD_ID; 99999 when not set).
void write_tle(const Pass& p, const scannav::ElementSet& set) {
  const std::string id_text = scannav::settings_from_environment().norad_id;
  const int id = !id_text.empty() ? std::atoi(id_text.c_str()) : 99999;
  constexpr double kPi = 3.141592653589793;
  const double a = set.el[0];
  const double mean_motion = std::sqrt(scannav::kOrbitGe / (a * a * a)) * 86400.0 / (2.0 * kPi);  // rev/day
  // Revolutions since 2000 January 1 12:00, as the revolution number.
  const long revs = 10000 + static_cast<long>(p.epoch / 86400.0 * mean_motion) % 90000;
  const double epoch_day = set.day + set.seconds / 86400.0;
  char l1[80], l2[80];
  std::snprintf(l1, sizeof l1, "1 %05dU 08001A   %02d%012.8f  .00000000  00000-0  00000-0 0  999", id,
                set.year % 100, epoch_day);
  std::snprintf(l2, sizeof l2, "2 %05d %8.4f %8.4f %07ld %8.4f %8.4f %11.8f%5ld", id, set.el[2], set.el[3],
                std::lround(set.el[1] * 1.0e7), set.el[4], set.el[5], mean_motion, revs % 100000);
  std::string s1 = l1, s2 = l2;
  s1 += static_cast<char>('0' + tle_checksum(s1));
  s2 += static_cast<char>('0' + tle_checksum(s2));
  const CivilTime c = civil_time(p.start);
  char name[32];
  std::snprintf(name, sizeof name, "sel%03d%02d.dat", c.yday, c.year % 100);
  const std::string path = path_in(p, name);
  std::ofstream o(path);
  o << "NAVSIM\n" << s1 << '\n' << s2 << '\n';
  if (!o) fail("cannot write " + path);
}

}  // namespace

void write_pass(const Pass& p) {
  std::error_code ec;
  fs::create_directories(p.opt.out, ec);
  if (ec) fail("cannot create " + p.opt.out + ": " + ec.message());
  write_frames(p);
  write_truth(p);
  copy_parameters(p, "navctl.dat", 1, std::to_string(p.opt.attsrc));
  copy_parameters(p, "navqc.dat", 0, "");
  copy_parameters(p, "hs_cal.dat", 0, "");
  write_orbctl(p);
  write_eop(p);
  const scannav::ElementSet set = stored_elements(p);
  write_elements(p, set);
  write_tle(p, set);
#ifdef NAVSIM_HAVE_IMAGE
  if (p.opt.image) write_image(p.opt.out, p.opt.image_opt, p.image);
#endif
}

}  // namespace navsim
