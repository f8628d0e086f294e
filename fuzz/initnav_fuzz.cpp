// Fuzz target: the frames of a pass through initnav's GPS extraction
// (read_gps) and the orbit determination (orbcomp), with a fixed control
// file and a fixed one-set elements file in the scratch directory (named
// as the ORBCTL and ELEMENTS directories).
//
// Input: a 4-byte header, then whole 1208-byte frames (a partial last
// frame is ignored).
//   uint8  options: bit 0 the control file asks for the fit (fit = F),
//          else it propagates the elements as they are; bit 1 the elements'
//          epoch is 00:00 of frame 1's tag date (so that the lookup can
//          succeed for any date), else 2008 day 167 600 s; bit 2 the
//          host's settings carry the banner's texts (kSource, kContact)
//          and a lock wait that is not a number (NaN), else the defaults;
//          bit 4 (with bit 1) the epoch is kOldDays earlier (elements too
//          old for the pass)
// The elements are mean elements of a 705 km sun-synchronous orbit (those
// of a simulated pass starting at 2008 day 167 00:40, whose frames seed the
// corpus).
//   uint8, uint16  not used
// orbcomp runs only for passes whose propagation stays short (at most 300
// one-minute steps from the epoch), so that every input stays fast; longer
// spans are the same code with more steps. Passes whose data start more
// than ndmax days after the epoch run too: they end at the old-elements
// banner, before any propagation.
// Properties: read_gps keeps at most its capacity, with finite times in the
// pass's span and finite vectors whose scaled position magnitude lies
// within pmaglm; a table orbcomp fills (status 0, or 1 after a fit that
// did not converge) has 1..16000 finite entries one minute apart, any
// other failure leaves no table; the fit's record adds up (vectors used
// and rejected among those read, finite figures of a fit: the corpus
// holds passes with 10-60% of their GPS solutions off by up to 100 km);
// elements too old give the banner, with the settings' texts, status 1 and
// no table; a lock wait that is not a number is reported once (and the
// default used); the elements file stays
// valid; the scratch directory holds only the fixed files afterwards (the
// copy of a write-back never stays behind).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "companion/companion.h"
#include "companion/elements_record.h"
#include "fuzz/fuzz_support.h"
#include "base/message.h"
#include "src/orbit/orbit_determination.h"

namespace {

using scannav::fuzz::require;

constexpr std::size_t kHeaderBytes = 4;
constexpr int kMaxFrames = SCANNAV_MAX_FRAMES;
constexpr double kMaxSteps = 300.0;
constexpr double kDay = 86400.0;
constexpr int kRecord = scannav::kElementsRecordBytes;

constexpr char kControlFit[] = "&orbctl fit = F, nmin = 3, pmaglm = 7070.0, 7110.0, ndmax = 1 /\n";
constexpr char kControlNoFit[] = "&orbctl fit = T, nmin = 3, pmaglm = 7070.0, 7110.0, ndmax = 1 /\n";
constexpr double kNdmax = 1.0;  // days, the control files' ndmax
constexpr int32_t kOldDays = 2;  // days before frame 1's date of elements too old (option bit 4)
constexpr char kSource[] = "https://elements.example.org/scannav";
constexpr char kContact[] = "operations@example.org";

struct Storage {
  scannav::orbit_determination_storage od;
  orbit_table table;
  nav_frame frames[kMaxFrames];
};

Storage& storage() {
  static Storage* s = new Storage;
  return *s;
}

// The one-set elements file, epoch year, day, seconds.
std::string elements_file(int32_t year, int32_t day, double seconds) {
  std::string bytes(2 * kRecord, '\0');
  unsigned char* h = reinterpret_cast<unsigned char*>(bytes.data());
  scannav::encode_header(h);
  scannav::ElementSet set;
  set.year = year;
  set.day = day;
  set.seconds = seconds;
  const double el[6] = {7076.935778696333, 0.0012896932961478796, 98.20732224547444,
                        241.1517614153206, 68.24787416610265, 358.74804866912325};
  std::memcpy(set.el, el, sizeof el);
  scannav::encode_set(set, h + kRecord);
  return bytes;
}

void check_gps(const scannav::orbit_determination_storage& od, int n, double start, double end, double pmaglm0,
               double pmaglm1) {
  require(n >= 0 && n <= scannav::kMaxGpsVectors, "read_gps keeps at most its capacity");
  require(std::isfinite(start) && std::isfinite(end) && start <= end, "a finite pass span");
  for (int k = 1; k <= n; ++k) {
    for (int c = 1; c <= 6; ++c) require(std::isfinite(od.gpsvec(c, k)), "a kept GPS vector is finite");
    const double m = std::sqrt(od.gpsvec(1, k) * od.gpsvec(1, k) + od.gpsvec(2, k) * od.gpsvec(2, k) +
                               od.gpsvec(3, k) * od.gpsvec(3, k));
    require(m >= pmaglm0 && m <= pmaglm1, "a kept GPS position lies within pmaglm");
    require(std::isfinite(od.gpsec(k)) && od.gpsec(k) >= start - 10.0 && od.gpsec(k) <= end,
            "a kept GPS time lies in the pass's span");
  }
}

void check_table(const orbit_table& t) {
  require(t.nvec >= 1 && t.nvec <= SCANNAV_ORBIT_ENTRIES, "a table of 1 to 16000 entries");
  for (int k = 0; k < t.nvec; ++k) {
    for (int c = 0; c < 3; ++c)
      require(std::isfinite(t.orbpos[k][c]) && std::isfinite(t.orbvel[k][c]), "table entries are finite");
    if (k > 0) require(t.orbtime[k] - t.orbtime[k - 1] == 60.0, "table entries are one minute apart");
  }
}

// The fit's record: counts that add up, finite figures of a fit.
void check_quality(const scannav::orbit_fit_quality& q) {
  require(q.vectors_used >= 0 && q.vectors_rejected >= 0 && q.vectors_used + q.vectors_rejected <= q.vectors_read,
          "vectors used and rejected are among those read");
  if (!q.fitted) return;
  require(std::isfinite(q.position_rms_m) && std::isfinite(q.velocity_rms_m_s), "finite RMS residuals of a fit");
  for (double v : q.sigma) require(std::isfinite(v) && v >= 0.0, "finite element sigmas of a fit");
  for (double v : q.state_covariance) require(std::isfinite(v), "a finite state covariance of a fit");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < kHeaderBytes) return 0;
  Storage& s = storage();
  scannav::fuzz::InputReader in(data, size);
  const uint8_t options = in.u8();
  in.u8();
  in.u16();
  const int nframes = std::min<int>(static_cast<int>(in.rest_size() / NAV_FRAME_BYTES), kMaxFrames);
  std::memcpy(s.frames, in.rest(), static_cast<std::size_t>(nframes) * NAV_FRAME_BYTES);

  int32_t year = 2008, day = 167;
  double seconds = 600.0;
  if ((options & 2) != 0 && nframes > 0) {
    year = nav_frame_tag_year(&s.frames[0]);
    day = nav_frame_tag_day(&s.frames[0]);
    seconds = 0.0;
    if (!scannav::epoch_valid(year, day, 0.0)) return 0;
    if ((options & 16) != 0) {
      scannav::julian_to_yday(scannav::julian_day(year, 1, day) - kOldDays, year, day);
      if (!scannav::epoch_valid(year, day, 0.0)) return 0;
    }
  }
  const char* control = (options & 1) != 0 ? kControlFit : kControlNoFit;
  const std::string elements = elements_file(year, day, seconds);
  const std::string& dir = scannav::fuzz::ScratchDir::path();
  const scannav::fuzz::ScratchFile ctl_file("orbctl.nml", reinterpret_cast<const uint8_t*>(control),
                                            std::strlen(control));
  const scannav::fuzz::ScratchFile el_file("elements.dat", reinterpret_cast<const uint8_t*>(elements.data()),
                                           elements.size());
  scannav::MessageCapture capture;

  // The GPS extraction as orbcomp makes it, with the control values of the file.
  s.od.ctl = scannav::orbctl_values{};
  require(scannav::read_orbctl((dir + "/orbctl.nml").c_str(), s.od.ctl) == 0, "the control file is read");
  int32_t gyear = -1, gday = -1;
  double start = NAN, end = NAN;
  int n = -1;
  scannav::read_gps(s.frames, nframes, s.od.ctl.gps_scal_p, s.od.ctl.pmaglm, s.od.gpsvec.view(), s.od.nsig.view(),
                    gyear, gday, s.od.gpsec.view(), start, end, n);
  check_gps(s.od, n, start, end, s.od.ctl.pmaglm[0], s.od.ctl.pmaglm[1]);
  if (nframes < 1) return 0;

  // orbcomp only on short propagations from the elements' epoch.
  if (!scannav::epoch_valid(gyear, gday, 0.0)) return 0;
  const double from_epoch =
      kDay * (scannav::julian_day(gyear, 1, gday) - scannav::julian_day(year, 1, day)) + end - seconds;
  const double age = from_epoch - (end - start);  // at the data start
  const bool too_old = age > kNdmax * kDay;
  if (!(from_epoch / 60.0 + 90.0 <= kMaxSteps) && !too_old) return 0;

  s.od.ctl = scannav::orbctl_values{};
  std::memset(&s.table, 0, sizeof s.table);
  s.table.nvec = -7;
  int status = 0;
  scannav::Settings settings;
  const bool host_texts = (options & 4) != 0;
  if (host_texts) {
    settings.elements_source = kSource;
    settings.operator_contact = kContact;
    settings.elements_lock_timeout = NAN;
  }
  const std::size_t before = capture.text().size();
  scannav::orbcomp(s.frames, nframes, scannav::EarthOrientation{}, s.table, status, s.od, settings);
  const std::string said = capture.text().substr(before);
  require((said.find("the wait for the lock") != std::string::npos) == host_texts,
          "a lock wait that is not a number reported, no other");
  if (too_old) {
    require(status == 1 && s.table.nvec == 0, "elements too old: status 1, no table");
    require(said.find("DAYS PRIOR TO DATA") != std::string::npos, "elements too old: the banner");
    require(!host_texts || (said.find(std::string("FROM ") + kSource) != std::string::npos &&
                            said.find(std::string("OPERATOR AT ") + kContact) != std::string::npos),
            "the banner names the settings' source and contact");
  }
  // A fit that does not converge (status 1) still leaves the propagated
  // table; every other failure leaves none or the untouched one.
  if (status == 0 || s.table.nvec > 0) check_table(s.table);
  else require(s.table.nvec == 0 || s.table.nvec == -7, "a failed orbit determination leaves no table");
  check_quality(s.od.quality);
  bool fit = true;
  double el[6], cdrg = 0, secs = 0;
  int32_t ey = 0, ed = 0, rec = 0, st = 7;
  scannav::read_element_record(year, day, seconds, seconds, fit, el, cdrg, ey, ed, secs, rec, st);
  require(st == 0, "the elements file stays valid");
  return 0;
}
