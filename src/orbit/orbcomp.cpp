// orbcomp: the orbit of a pass from the stored mean elements, refined by a
// least-squares fit to the on-board GPS vectors.
//
// Given:    frames   nav_frame(nframes): dtype of frame 1, and the fields
//                    read_gps reads
//           nframes  int, number of frames (>= 1; none, or no frames
//                    array, is a failure, note 5)
// Returned: table    orbit_table: orbtime (s from 00:00 of orbyear/orbday,
//                    the element epoch's date), orbpos (km), orbvel (km/s),
//                    earth-fixed, one minute apart; nvec entries
// Given and returned:
//           status   int, not cleared on entry (the caller passes 0); set
//                    non-zero on failure (notes 4, 5)
//           st       orbit_determination_storage: the control values persist
//                    (the aged s0 and the fit switch included); the arrays
//                    are working storage
// Notes: 1. Control: "$ORBCTL/orbctl.nml" (80-character name) is read at
//           every call and echoed; variables it does not name keep their
//           values. fit true means no fit: a GAC pass (dtype 15) longer
//           than 5940 s sets it false, fewer than nmin GPS vectors true.
//        2. Elements older than 86400 s (tdifmax) at the data start are
//           brought up by append_element_record and every s0(k) is divided
//           by (age / tdifmax)^2, age taken before the call; when the append
//           fails (message), the old elements are propagated as they are.
//           Elements older than ndmax x tdifmax give nvec = 0, status 1 and
//           the old-elements banner, whose lines naming the distributor of
//           the elements file and the operator's contact are the settings'
//           elements_source and operator_contact (neutral texts when empty).
//        3. Steps: nstp = int(1440 D' + (end - epoch s) / 60 + 90) from the
//           epoch; the table starts at step nstr = int(1440 D' + (start -
//           epoch s) / 60), taken as 1 when that is below 1 (data starting
//           within the first minute after the epoch), so that no step before
//           the epoch is ever read. D' = data day - epoch day.
//        4. Fit: weighted least squares of the six mean elements to the GPS
//           positions and velocities (the velocities halve the error of a
//           12-minute pass over the data and cut its error over the 90
//           minutes after by a fifth to a half), s0 the a-priori weights of the elements read (or
//           brought up, note 2) on the total departure of the fitted
//           elements from them (fit_orbit_to_gps), so the iterations go to
//           the minimum of the whole problem and updtol bounds what is left
//           to correct. While iterating the orbit is propagated to 5 steps
//           past the data end; the propagation after the last iteration
//           spans all nstp steps. At most 10 iterations; each correction of
//           elements 2-5 is
//           clamped to 500 x updtol, or all four are suppressed when that of
//           a (1) or of the argument of latitude (6) exceeds its limit; the
//           eccentricity never goes negative; the sixth correction goes to
//           the argument of latitude (M += c6 - c5); each iteration prints
//           its six limited corrections on one line. After the tenth
//           iteration: status 1, " ORBCOMP:  MAX ITERATIONS PERFORMED", no
//           write-back. A companion failure inside the fit (message from the
//           companion) ends it likewise: status 1, no write-back, the table
//           from the last states propagated.
//        5. Failures without a table (nvec = 0, status 1, one message):
//           nframes < 1; the control file missing or malformed (read_orbctl's
//           message); nstp outside 1..16000 (a configuration whose elements
//           are too old for the step arrays); the first propagation or the
//           earth-fixed conversion failing. A failing read_element_record
//           returns its status and leaves the table untouched, as does an
//           elements file locked by another process beyond the wait of
//           lock_elements_file (status 1, its message).
//        6. Write-back (only after a converged fit with at least nmin
//           vectors): records at the ascending nodes (z of the inertial
//           state from negative to positive between steps): before the data
//           start the last node's mean elements (or, with no node, the
//           refined elements at the epoch) as determined, the earlier nodes
//           as provisional; after it every node, provisional unless more
//           than 90 steps follow it. The writes go to a copy that replaces
//           the file only when all have succeeded: any failure
//           (opening: "PUT_ELEMENTS:  Error opening elements file"; a mean-
//           element or record failure) leaves the file as it was, status
//           unchanged.
//        7. Robust determination (determine): after each converged fit with
//           a prior (some s0 > 0) the prior is tested (test_orbit_prior:
//           each element's departure from the stored elements in the
//           standard deviations a consistent prior gives it; threshold 5,
//           a false rejection of a consistent prior in about 300000
//           passes). Inconsistent, or holding the iterations from
//           converging, it is dropped with one message naming the elements
//           and their figures, and the fit is made again without it (save a
//           floor weight on argp, 1e-4 per deg^2) and with every vector.
//           Then the GPS vectors are screened (screen_gps_residuals: post-
//           fit residuals beyond 5 robust sigma, the scale from the median
//           absolute deviation and never below the weights' own sigma); the
//           rejected ones are left out and the fit made again until none is
//           (at most 10 fits in all), one message a round. Fewer than nmin
//           vectors left: as a pass with fewer than nmin (message, the
//           stored elements propagated, fit switched off, status 0, no
//           write-back). A fit with the prior kept and no vector rejected
//           is the plain fit of note 4, bit for bit (unless the eccentricity
//           is turned over, below). An eccentricity held at
//           0 by the clamp while the fit asks for less is turned over (argp
//           + 180 deg, u held). The record of the fit (vectors used and
//           rejected, RMS residuals, element sigmas, covariances, the
//           prior's fate, iterations) is kept in st.quality, cleared at
//           every call, with a closing message line.
// Called: env_file_path, read_orbctl, echo_orbctl, read_gps, day_difference,
//         elements_file_name, lock_elements_file, unlock_elements_file,
//         read_element_record, append_element_record, propagate_orbit,
//         propagate_orbit_partials, state_partials, fit_orbit_to_gps,
//         screen_gps_residuals, test_orbit_prior,
//         propagate_orbit_vectors, state_to_mean_elements,
//         open_elements_file, write_element_record, close_elements_file,
//         Line, message
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/message.h"
#include "base/paths.h"
#include "companion/companion.h"
#include "companion/constants.h"
#include "companion/elements_record.h"
#include "companion/lock_elements_file.h"
#include "companion/orbit_model.h"
#include "src/orbit/orbit_determination.h"

namespace scannav {

namespace {

constexpr int kNameLength = 80;            // file name buffers
constexpr double kTdifmax = constants::kSecondsPerDay;  // s, age beyond which elements are aged
constexpr double kGacSpanLimit = 5940.0;   // s, longest GAC pass that is not fitted
constexpr int16_t kGacDtype = SCANNAV_DTYPE_GAC;
constexpr double kStepSeconds = kOrbitStepSeconds;  // 60 s between steps
constexpr double kStepsPerDay = constants::kMinutesPerDay;  // one-minute steps
constexpr double kMarginSteps = 90.0;      // propagated beyond the data end
constexpr double kFitTailSteps = 5.0;      // propagated beyond the data end while fitting
constexpr int kMaxIterations = 10;
constexpr double kMaxUpdateFactor = 500.0;  // maxupd = 500 x updtol
constexpr int kProvisionalTail = 90;       // steps before the end kept provisional
constexpr int kBannerStars = 50;
constexpr double kMetresPerKm = 1000.0;
constexpr const char* kSourceDefault = "THE DISTRIBUTOR OF YOUR ELEMENTS FILE";
constexpr const char* kContactDefault = "THE ADDRESS GIVEN IN YOUR MISSION DOCUMENTATION";

// The data of the pass (read_gps).
struct Pass {
  int32_t year = 0, day = 0;  // data date
  double start = 0.0, end = 0.0;  // s from 00:00 of the data date
  int n = 0;                  // GPS vectors
};

// The elements in use and their epoch; apriori: those read (or brought up
// to the data), the a-priori values of the fit.
struct Epoch {
  double el[kElements] = {};
  double apriori[kElements] = {};
  double cdrg = 0.0;
  int32_t year = 0, day = 0;
  double seconds = 0.0;
  int32_t record = 0;
};

// A file name "$VARIABLE/file" expanded within 80 characters and
// NUL-terminated; false when the variable is not set or the result does not
// fit (message printed).
bool expanded_name(const char* name, char (&buf)[kNameLength + 1]) {
  return env_file_path(name, buf, kNameLength) == 0;
}

// A no-orbit failure: nvec = 0, status 1.
void no_orbit(orbit_table& table, int& status) {
  table.nvec = 0;
  status = 1;
}

// The control file, read and echoed.
bool read_control(orbctl_values& ctl) {
  char name[kNameLength + 1];
  if (!expanded_name("$ORBCTL/orbctl.nml", name)) {
    message(" ORBCOMP: unable to open the file orbctl.nml");
    return false;
  }
  if (read_orbctl(name, ctl) != 0) return false;
  echo_orbctl(ctl);
  return true;
}

const char* setting(const std::string& value, const char* fallback) {
  return value.empty() ? fallback : value.c_str();
}

void old_elements_banner(int32_t ndmax, const Settings& settings) {
  char stars[kBannerStars + 2];
  stars[0] = ' ';
  std::memset(stars + 1, '*', kBannerStars);
  stars[kBannerStars + 1] = '\0';
  message(" ");
  message(stars);
  message(" ");
  Line().text(" ELEMENTS MORE THAN").item(ndmax).text(" DAYS PRIOR TO DATA").put();
  message(" ");
  message("         FOR DATA PRIOR TO DECEMBER 24, 2004");
  message("     PLEASE DOWNLOAD THE LATEST ELEMENTS.DAT FILE");
  Line().text("     FROM ").text(setting(settings.elements_source, kSourceDefault)).put();
  message(" ");
  message("             FOR ALL SUBSEQUENT DATA");
  Line().text("     PLEASE CONTACT THE SPACECRAFT OPERATOR AT ").text(setting(settings.operator_contact, kContactDefault)).put();
  message(" ");
  message(stars);
  message(" ");
}

// Age of the elements at the data start, s.
double element_age(const Pass& pass, const Epoch& ep) {
  return constants::kSecondsPerDay * day_difference(pass.year, pass.day, ep.year, ep.day) + pass.start - ep.seconds;
}

// The age test: false (banner, no orbit) when the elements are too old;
// older than tdifmax they are brought up to the data and s0 is scaled down.
bool age_elements(const Pass& pass, orbctl_values& ctl, Epoch& ep, const Settings& settings) {
  const double age = element_age(pass, ep);
  if (age > kTdifmax * ctl.ndmax) {
    old_elements_banner(ctl.ndmax, settings);
    return false;
  }
  if (age > kTdifmax) {
    int32_t astatus = 0;  // on failure (message) the old elements stay in use
    append_element_record(ep.el, ep.cdrg, ep.year, ep.day, ep.seconds, pass.year, pass.day, pass.start, kTdifmax,
                          ep.record, astatus);
    const double ratio = age / kTdifmax;
    for (double& w : ctl.s0) w /= ratio * ratio;
  }
  return true;
}

// The step counts nstp and nstr (note 3); false (message) when nstp
// is outside 1..kMaxOrbitSteps.
bool step_counts(const Pass& pass, const Epoch& ep, int& nstp, int& nstr, int& nfit) {
  const double days = kStepsPerDay * day_difference(pass.year, pass.day, ep.year, ep.day);
  const double last = days + (pass.end - ep.seconds) / kStepSeconds + kMarginSteps;
  if (!(last >= 1.0 && last < kMaxOrbitSteps + 1.0)) {
    Line().text(" ORBCOMP: propagation over").item(std::trunc(last)).text(" steps is outside 1 to")
        .item(kMaxOrbitSteps).text(" steps; no orbit").put();
    return false;
  }
  nstp = static_cast<int>(last);
  const double data_end = days + (pass.end - ep.seconds) / kStepSeconds + kFitTailSteps;
  nfit = data_end < last ? static_cast<int>(std::fmax(data_end, 1.0)) : nstp;
  const double first = days + (pass.start - ep.seconds) / kStepSeconds;
  nstr = first < 1.0 ? 1 : static_cast<int>(first);
  return true;
}

bool propagate(const EarthOrientation& eo, const orbctl_values& ctl, const Epoch& ep, int nstp, orbit_determination_storage& st) {
  int32_t pstatus = 0;
  propagate_orbit(eo, ctl.li, ctl.mi, ctl.iplt, ep.el, ep.year, ep.day, ep.seconds, nstp, ep.cdrg, st.tsap.data(),
                  st.asap.data(), pstatus);
  return pstatus == 0;
}

// The elements in use minus the a-priori ones, in the terms of the
// corrections: a, e, i, RAAN, argp (u held), u = argp + M; angles within
// +-180 degrees.
void departure(const Epoch& ep, double d[kElements]) {
  const auto wrap = [](double x) { return x - 360.0 * std::round(x / 360.0); };
  for (int k = 0; k < 3; ++k) d[k] = ep.el[k] - ep.apriori[k];
  d[3] = wrap(ep.el[3] - ep.apriori[3]);
  d[4] = wrap(ep.el[4] - ep.apriori[4]);
  d[5] = wrap(ep.el[4] + ep.el[5] - ep.apriori[4] - ep.apriori[5]);
}

// The six corrections of one iteration with the a-priori weights s0 (and
// the fit's covariance into the quality record); false on a companion
// failure.
bool corrections(const EarthOrientation& eo, const Pass& pass, const Epoch& ep, int nstp, const double s0[kElements],
                 orbit_determination_storage& st, double c[kElements]) {
  int32_t s = 0;
  propagate_orbit_partials(eo, nstp, ep.year, ep.day, st.tsap.data(), st.asap.data(), pass.n, pass.year, pass.day,
                           st.gpsec.data(), st.vecs.data(), s);
  if (s == 0) {
    state_partials(eo, pass.n, pass.year, pass.day, st.gpsec.data(), st.vecs.data(), ep.el, ep.year, ep.day,
                   ep.seconds, st.driv.data(), st.dvel.data(), s);
  }
  if (s == 0) {
    double d[kElements];
    departure(ep, d);
    fit_orbit_to_gps(pass.n, st.gpsvec.data(), st.nsig.data(), st.rejected.data(), st.vecs.data(), st.driv.data(),
                     st.dvel.data(), s0, d, c, st.quality.covariance, s);
  }
  return s == 0;
}

// An eccentricity that apply_corrections held at 0 while the fit asked it
// to go below (the eccentricity vector passing through the origin) is
// turned over: e = -(e before + the requested correction, clamped to its
// limit), argp + 180 deg and M - 180 deg (u held), the same orbit to first
// order in e. Held at 0 instead, the positions no longer depend on argp and
// the iterations stop at a false minimum kilometres from the data (stored
// elements some 5 m/s off). True (the correction printed as the change of
// e, the iteration not converged) when it did.
bool turn_eccentricity_over(const double maxupd[kElements], double requested_e, double e_before, double c[kElements],
                            double el[kElements]) {
  if (!(el[1] == 0.0 && c[1] != 0.0 && requested_e < c[1])) return false;
  const double wanted = e_before + std::clamp(requested_e, -maxupd[1], maxupd[1]);
  if (!(wanted < 0.0)) return false;
  el[1] = -wanted;
  el[4] = std::fmod(el[4] + 180.0, 360.0);
  el[5] = std::fmod(el[5] + 180.0, 360.0);
  c[1] = el[1] - e_before;
  return true;
}

// The fit iterations with the a-priori weights s0. True when the fit
// converged (write-back allowed); false with status 1 after the tenth
// iteration or a companion failure. iterations: those made.
bool fit_orbit(const EarthOrientation& eo, const Pass& pass, Epoch& ep, int nstp, int nfit, const double s0[kElements],
               orbit_determination_storage& st, int& iterations, int& status) {
  const orbctl_values& ctl = st.ctl;
  double maxupd[kElements];
  for (int k = 0; k < kElements; ++k) maxupd[k] = kMaxUpdateFactor * ctl.updtol[k];
  int propagated = nstp;  // steps of the last propagation
  for (int niter = 1; niter <= kMaxIterations; ++niter) {
    double c[kElements] = {};
    if (!corrections(eo, pass, ep, nfit, s0, st, c)) break;
    ++iterations;
    const double e_before = ep.el[1], requested_e = c[1];
    apply_corrections(maxupd, c, ep.el);
    bool iterate = turn_eccentricity_over(maxupd, requested_e, e_before, c, ep.el);
    for (int k = 0; k < kElements; ++k) iterate = iterate || !(std::fabs(c[k]) <= ctl.updtol[k]);
    Line line;
    for (double ck : c) line.item(ck);
    line.put();
    propagated = (!iterate || niter == kMaxIterations) ? nstp : nfit;
    if (!propagate(eo, ctl, ep, propagated, st)) break;
    if (niter == kMaxIterations) {
      message(" ORBCOMP:  MAX ITERATIONS PERFORMED");
      break;
    }
    if (!iterate) return true;
  }
  if (propagated < nstp) propagate(eo, ctl, ep, nstp, st);  // the table of a fit that ended early
  status = 1;
  return false;
}

constexpr const char* kElementNames[kElements] = {"a", "e", "i", "RAAN", "argp", "u"};

// v with d decimals and no padding appended to line.
Line& fixed(Line& line, double v, int d) {
  char tmp[64];
  const int n = std::snprintf(tmp, sizeof tmp, "%.*f", d, v);
  return line.text(std::string_view(tmp, n > 0 && n < static_cast<int>(sizeof tmp) ? static_cast<std::size_t>(n) : 0));
}

// The test of the a-priori elements after a fit with them (test_orbit_prior):
// true (one message naming the elements beyond the threshold and their
// normalised departures) when they are inconsistent with the data.
bool prior_inconsistent(const Epoch& ep, const double s0[kElements], orbit_fit_quality& q) {
  double d[kElements], z[kElements];
  departure(ep, d);
  const int worst = test_orbit_prior(s0, d, q.covariance, z);
  q.prior_element = 0;
  q.prior_sigma = 0.0;
  for (int j = 0; j < kElements; ++j) {
    if (std::fabs(z[j]) > std::fabs(q.prior_sigma)) {
      q.prior_element = j + 1;
      q.prior_sigma = z[j];
    }
  }
  if (worst == 0) return false;
  Line line;
  line.text(" ORBCOMP: a-priori elements inconsistent with the GPS vectors (departures in sigma beyond");
  fixed(line.text(" "), kPriorRejectSigma, 1).text(":");
  const char* separator = " ";
  for (int j = 0; j < kElements; ++j) {
    if (std::fabs(z[j]) <= kPriorRejectSigma) continue;
    fixed(line.text(separator).text(kElementNames[j]).text(" "), z[j], 1);
    separator = ", ";
  }
  line.text("); fitted again without them, with every GPS vector").put();
  return true;
}

// The post-fit residuals of the fitted orbit (the table's propagation) at
// the GPS times, screened for outliers (screen_gps_residuals); false on a
// companion failure.
bool screen(const EarthOrientation& eo, const Pass& pass, const Epoch& ep, int nstp, orbit_determination_storage& st,
            GpsScreen& r) {
  int32_t s = 0;
  propagate_orbit_partials(eo, nstp, ep.year, ep.day, st.tsap.data(), st.asap.data(), pass.n, pass.year, pass.day,
                           st.gpsec.data(), st.vecs.data(), s);
  if (s != 0) return false;
  screen_gps_residuals(pass.n, st.gpsvec.data(), st.nsig.data(), st.vecs.data(), true, st.rejected.data(),
                       st.screen_work.data(), r);
  return true;
}

void rejection_message(const GpsScreen& r) {
  Line line;
  line.text(" ORBCOMP:").item(r.rejected).text(" GPS vectors rejected (a residual beyond ");
  fixed(line, kGpsRejectSigma * r.position_scale, 2).text(" position or ");
  fixed(line, kGpsRejectSigma * r.velocity_scale, 2).text(" velocity sigma);").item(r.used).text(" left").put();
}

// The earth-fixed position and velocity covariance J P J' (J the (6, 6)
// partials of position and velocity, P the elements' covariance) at the
// used GPS vector nearest the middle of the data.
void state_covariance(const Pass& pass, const Epoch& ep, const orbit_determination_storage& st, orbit_fit_quality& q) {
  const double middle = 0.5 * (pass.start + pass.end);
  int best = 0;
  for (int k = 1; k <= pass.n; ++k)
    if (st.rejected(k) == 0 && st.nsig(k) > 0 && (best == 0 || std::fabs(st.gpsec(k) - middle) < std::fabs(st.gpsec(best) - middle)))
      best = k;
  if (best == 0) return;
  const auto jac = [&](int r, int j) { return r < 3 ? st.driv(r + 1, j + 1, best) : st.dvel(r - 2, j + 1, best); };
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) {
      double sum = 0.0;
      for (int j = 0; j < kElements; ++j)
        for (int l = 0; l < kElements; ++l) sum += jac(r, j) * q.covariance[j + kElements * l] * jac(c, l);
      q.state_covariance[r + 6 * c] = sum;
    }
  q.state_time = st.gpsec(best) + constants::kSecondsPerDay * day_difference(pass.year, pass.day, ep.year, ep.day);
}

// The weight left on argp when the prior is dropped, per deg^2 (1 sigma of
// 100 deg): where the eccentricity reaches 0 (apply_corrections keeps it
// from going negative) the positions do not depend on argp and the normal
// equations would be singular; where it is not 0 the data's information on
// argp (a e per radian in position, some 1e5 per deg^2 over a pass at e =
// 0.001) outweighs it by 1e9, and a departure of 180 deg moves the fitted
// argp by 1e-7 deg.
constexpr double kArgpFloorWeight = 1.0e-4;
constexpr int kArgp = 4;  // argp among the elements (from 0)

constexpr int kMaxScreenRounds = 10;

// The prior dropped (s0 zero but for argp's floor) and every GPS vector
// taken back.
void drop_prior(const Pass& pass, double s0[kElements], orbit_determination_storage& st) {
  std::fill(s0, s0 + kElements, 0.0);
  s0[kArgp] = kArgpFloorWeight;
  std::fill(st.rejected.data(), st.rejected.data() + pass.n, uint8_t{0});
  st.quality.vectors_rejected = 0;
  st.quality.prior_used = false;
  st.quality.prior_dropped = true;
}  // fits of a pass: the first, and refits after a dropped prior or rejections

// The orbit determination: the fit with the a-priori elements; the test of
// the prior after each fit with it, which when inconsistent (or when the
// fit with it does not converge) is dropped and the fit made again without
// it and with every vector; the screen of the GPS vectors, the outliers
// rejected and the fit made again until none is; the quality record. The
// prior is tested before the screen: a prior kilometres off leaves a
// systematic misfit of hundreds of metres that the screen would take for
// outliers round after round; outliers that make a consistent prior look
// inconsistent cost only the prior (the fit without it follows the data). True when the last fit converged (write-back allowed); false with
// status 1 when a fit did not, or with status 0 and the stored elements
// propagated as they are (no fit, fit switched off as for fewer than nmin
// vectors) when fewer than nmin vectors remain.
bool determine(const EarthOrientation& eo, const Pass& pass, Epoch& ep, int nstp, int nfit,
               orbit_determination_storage& st, int& status) {
  orbit_fit_quality& q = st.quality;
  double s0[kElements];
  std::copy(st.ctl.s0, st.ctl.s0 + kElements, s0);
  q.prior_used = std::any_of(s0, s0 + kElements, [](double w) { return w > 0.0; });
  int iterations = 0;
  GpsScreen r;
  for (int round = 1; round <= kMaxScreenRounds; ++round) {
    const int status_before = status;
    const bool converged = fit_orbit(eo, pass, ep, nstp, nfit, s0, st, iterations, status);
    q.iterations = iterations;
    if (!converged && !q.prior_used) return false;
    if (!converged) {  // a prior far off can hold the iterations from the data's minimum
      message(" ORBCOMP: no convergence with the a-priori elements; fitted again without them, from them");
      status = status_before;
      std::copy(ep.apriori, ep.apriori + kElements, ep.el);
      if (!propagate(eo, st.ctl, ep, nstp, st)) return false;
      drop_prior(pass, s0, st);
      continue;
    }
    if (q.prior_used && prior_inconsistent(ep, s0, q)) {
      drop_prior(pass, s0, st);
      continue;
    }
    if (!screen(eo, pass, ep, nstp, st, r)) break;
    q.vectors_rejected += r.rejected;
    if (r.rejected > 0) {
      rejection_message(r);
      if (r.used >= st.ctl.nmin) continue;
      Line().text(" ORBCOMP: fewer than nmin =").item(st.ctl.nmin).text(" GPS vectors left; no fit").put();
      std::copy(ep.apriori, ep.apriori + kElements, ep.el);
      st.ctl.fit = true;
      q.vectors_used = 0;
      propagate(eo, st.ctl, ep, nstp, st);  // the table of the stored elements
      return false;
    }
    break;
  }
  q.fitted = true;
  q.vectors_used = r.used;
  q.position_rms_m = kMetresPerKm * r.position_rms;
  q.velocity_rms_m_s = kMetresPerKm * r.velocity_rms;
  for (int j = 0; j < kElements; ++j) q.sigma[j] = std::sqrt(q.covariance[j + kElements * j]);
  state_covariance(pass, ep, st, q);
  Line line;
  line.text(" ORBCOMP: fit of").item(q.vectors_used).text(" GPS vectors,").item(q.vectors_rejected)
      .text(" rejected; RMS residuals ");
  fixed(line, q.position_rms_m, 2).text(" m, ");
  fixed(line, q.velocity_rms_m_s, 4).text(" m/s; a-priori elements ")
      .text(q.prior_used ? "used" : (q.prior_dropped ? "dropped" : "not weighted")).put();
  return true;
}

// Earth-fixed states at the steps and the table from step nstr
// on; false when the conversion fails.
bool fill_table(const EarthOrientation& eo, const Epoch& ep, int nstp, int nstr, orbit_determination_storage& st, orbit_table& table) {
  int32_t vstatus = 0;
  propagate_orbit_vectors(eo, ep.year, ep.day, st.tsap.data(), st.asap.data(), nstp, st.vecs.data(), vstatus);
  if (vstatus != 0) return false;
  table.orbyear = ep.year;
  table.orbday = ep.day;
  table.nvec = nstp - nstr + 1;
  for (int m = 1; m <= table.nvec; ++m) {
    const int j = nstr + m - 1;
    table.orbtime[m - 1] = st.tsap(j);
    for (int c = 1; c <= 3; ++c) {
      table.orbpos[m - 1][c - 1] = st.vecs(c, j);
      table.orbvel[m - 1][c - 1] = st.vecs(c + 3, j);
    }
  }
  return true;
}

// The records of the write-back, written into the open copy of the file.
class ElementWriter {
 public:
  ElementWriter(ElementsFile& unit, const Epoch& ep, const orbit_determination_storage& st)
      : unit_(unit), ep_(ep), st_(st) {}

  bool node(int j) const { return st_.asap(3, j - 1) < 0.0 && st_.asap(3, j) > 0.0; }

  // Mean elements of step j into mean; false (message) on failure.
  bool mean_of(int j, double mean[kElements]) const {
    int32_t s = 0;
    state_to_mean_elements(st_.asap.col(j), kOrbitGe, kOrbitJ2, ep_.el, mean, s);
    if (s != 0) Line().text(" ORBCOMP: no mean elements at step").item(j).text("; elements file not updated").put();
    return s == 0;
  }

  bool write(const double el[kElements], double seconds, int32_t record, int32_t init) const {
    int32_t s = 0;
    write_element_record(unit_, el, ep_.cdrg, ep_.year, ep_.day, seconds, record, init, s);
    if (s != 0) message(" ORBCOMP: elements file not updated");
    return s == 0;
  }

  // The records up to the data start: the nodes after the epoch as
  // provisional sets, the last of them (or the elements at the epoch when
  // there is none, or the data start within a minute of it) then rewritten
  // as determined.
  bool before_data(int nstr, int32_t& r) const {
    if (nstr <= 1) return write(ep_.el, ep_.seconds, ep_.record, kElementsDetermined);
    int last = 0;
    double mean[kElements];
    for (int j = 2; j <= nstr; ++j) {
      if (!node(j)) continue;
      ++r;
      if (!mean_of(j, mean) || !write(mean, st_.tsap(j), r, kElementsProvisional)) return false;
      last = j;
    }
    if (last == 0) return write(ep_.el, ep_.seconds, ep_.record, kElementsDetermined);
    return write(mean, st_.tsap(last), r, kElementsDetermined);
  }

  // The nodes from the data start on, provisional, rewritten as determined
  // when more than 90 steps follow them.
  bool after_start(int nstr, int nstp, int32_t& r) const {
    double mean[kElements];
    for (int j = nstr + 1; j <= nstp; ++j) {
      if (!node(j)) continue;
      ++r;
      if (!mean_of(j, mean) || !write(mean, st_.tsap(j), r, kElementsProvisional)) return false;
      if (nstp - j > kProvisionalTail && !write(mean, st_.tsap(j), r, kElementsDetermined)) return false;
    }
    return true;
  }

 private:
  ElementsFile& unit_;
  const Epoch& ep_;
  const orbit_determination_storage& st_;
};

// Refined elements written back to the elements file, through a copy that
// replaces the file only when every record was written.
void write_back(const Epoch& ep, int nstp, int nstr, const orbit_determination_storage& st) {
  char name[kNameLength + 1];
  ElementsFile unit;
  int32_t s = 1;
  if (expanded_name("$ELEMENTS/elements.dat", name)) open_elements_file(name, kNameLength, unit, s);
  if (s != 0) {
    message("PUT_ELEMENTS:  Error opening elements file");
    return;
  }
  const ElementWriter writer(unit, ep, st);
  int32_t r = ep.record;
  if (!writer.before_data(nstr, r) || !writer.after_start(nstr, nstp, r)) return;  // the copy is discarded
  close_elements_file(unit, s);
}

}  // namespace

void apply_corrections(const double maxupd[kElements], double c[kElements], double el[kElements]) {
  if (std::fabs(c[0]) > maxupd[0] || std::fabs(c[5]) > maxupd[5]) {
    for (int k = 1; k <= 4; ++k) c[k] = 0.0;
  } else {
    for (int k = 1; k <= 4; ++k) c[k] = std::clamp(c[k], -maxupd[k], maxupd[k]);
  }
  if (el[1] + c[1] < 0.0) c[1] = -el[1];
  for (int k = 0; k <= 4; ++k) el[k] += c[k];
  el[5] += c[5] - c[4];
}

void orbcomp(const nav_frame* frames, int nframes, const EarthOrientation& eo, orbit_table& table, int& status,
             orbit_determination_storage& st, const Settings& settings) {
  st.quality = orbit_fit_quality{};
  if (frames == nullptr || nframes < 1) {
    Line().text(" ORBCOMP: no frames, nframes =").item(nframes).put();
    no_orbit(table, status);
    return;
  }
  orbctl_values& ctl = st.ctl;
  if (!read_control(ctl)) {
    no_orbit(table, status);
    return;
  }
  Pass pass;
  read_gps(frames, nframes, ctl.gps_scal_p, ctl.pmaglm, st.gpsvec.view(), st.nsig.view(), pass.year, pass.day,
           st.gpsec.view(), pass.start, pass.end, pass.n);
  if (nav_frame_dtype(&frames[0]) == kGacDtype && pass.end - pass.start > kGacSpanLimit) ctl.fit = false;
  if (pass.n < ctl.nmin) ctl.fit = true;
  st.quality.vectors_read = pass.n;
  std::fill(st.rejected.data(), st.rejected.data() + pass.n, uint8_t{0});

  // The elements file stays locked until orbcomp returns (lookup, aging,
  // write-back): passes navigated side by side lose none of each other's records.
  char elements_path[kElementsPathCapacity];
  ElementsLock lock;
  int32_t locked = 1;  // a name that cannot be made fails as a lookup does (message printed)
  if (elements_file_name(elements_path)) lock_elements_file(elements_path, settings.elements_lock_timeout, lock, locked);
  if (locked != 0) {
    status = 1;
    return;
  }
  Epoch ep;
  read_element_record(pass.year, pass.day, pass.start, pass.end, ctl.fit, ep.el, ep.cdrg, ep.year, ep.day,
                      ep.seconds, ep.record, status);
  if (status != 0) return;
  if (!age_elements(pass, ctl, ep, settings)) {
    no_orbit(table, status);
    return;
  }
  std::copy(ep.el, ep.el + kElements, ep.apriori);
  const bool enough = pass.n >= ctl.nmin;
  bool write = !ctl.fit && enough;
  const bool iterate = write;

  int nstp = 0, nstr = 0, nfit = 0;
  if (!step_counts(pass, ep, nstp, nstr, nfit) || !propagate(eo, ctl, ep, nstp, st)) {
    no_orbit(table, status);
    return;
  }
  if (iterate) write = determine(eo, pass, ep, nstp, nfit, st, status);
  if (!fill_table(eo, ep, nstp, nstr, st, table)) {
    no_orbit(table, status);
    return;
  }
  if (write) write_back(ep, nstp, nstr, st);
}

}  // namespace scannav
