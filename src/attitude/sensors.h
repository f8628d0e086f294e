// Attitude sensor preprocessing: the horizon scanners (earth sensors,
// k = 1, 2: width and phase, degrees) and the sun sensors (s = 1, 2, 3: two
// readings each). For a whole scene both families go through the same steps:
// span of frames with data, limit walk, consistency walk, running cubic fit
// onto the scan lines; the sun sensors then give one weighted body-frame sun
// vector per line.
//
// Conventions: spans are (first, last) frame pairs, 1-based and inclusive,
// first = -1 for none. Per-line outputs belong to the attitude driver and are
// passed as flat column-major arrays with the line capacity kMaxLines as
// their line dimension. Flags: 0 usable, any other value flagged.
#ifndef SCANNAV_SENSORS_H
#define SCANNAV_SENSORS_H

#include <cstdint>
#include <string_view>

#include "base/array.h"
#include "scannav/records.h"
#include "src/smoothing/smoothing.h"
#include "src/tlm.h"

namespace scannav {

// Fit work area of one sensor family: 2 quantities x the 16000 samples a
// running-fit window may hold.
constexpr int kSensorFitBuffer = 2 * kMaxLines;

using earth_spans = Array2<int, 2, kEarthSensors>;  // (1|2, k): first, last frame
using sun_spans = Array2<int, 2, kSunSensors>;      // (1|2, s): first, last frame (or line)

// Working storage of earcomp, reset by each call.
struct earcomp_storage {
  earth_spans earrng;                       // frames of each scanner's span
  earth_spans procrng;                      // scan lines each scanner's fit covers
  Array1<float, kSensorFitBuffer> measlcl;  // runfit3t window values
};

// Smoothed readings of one sun sensor at every scan line.
struct sunproc_sensor {
  Array2<float, 2, kMaxLines> val;  // (j, l): reading j at line l
  Array1<int32_t, kMaxLines> flag;  // (l): 0 = smoothed value available
};
using sun_smoothed = Array1<sunproc_sensor, kSunSensors>;
using sun_vectors = Array3<float, 3, kSunSensors, kMaxLines>;  // (c, s, l), body frame

// Working storage of suncomp; sunproc and sun_bod3 keep what a scene does
// not overwrite.
struct suncomp_storage {
  sun_spans sunrng;                         // frames of each sensor's span
  sun_spans procrng;                        // scan lines each sensor's fit covers
  Array1<float, kSensorFitBuffer> measlcl;  // runfit3t window values
  sun_smoothed sunproc;                     // smoothed readings per sensor and line
  sun_vectors sun_bod3;                     // unit sun vector per sensor and line
};

// ---- Earth sensors ------------------------------------------------------

// Smoothed width and phase of both horizon scanners at every scan line.
// Updates tlm.earthsen(k).flag(., 2); writes widphse(2, kMaxLines, 2)
// (degrees) and widphfl(kMaxLines, 2) (0 = smoothed value) for lines
// 1..nlines. time(nlines): s of every line; gaclac = 1 for GAC.
void earcomp(tlm& telemetry, const double* time, int nlines, int gaclac, const navqc& qc, const navctl& ctl,
             float* widphse, int32_t* widphfl, earcomp_storage& st, runfit3t_storage& fit);

// Limit walk: flags the usable frames of each span whose width or phase is
// outside navqc es_lim.
void eartol(Array1<tlm_sensor, kEarthSensors>& earthsen, const navqc& qc, const earth_spans& earrng);

// Consistency walk: flags frames consistent with neither usable neighbour
// (the last usable frame too when it did not pair), narrows each span to
// its consistent pairs or cancels it with a message.
void earcnst(int gaclac, const navqc& qc, earth_spans& earrng, Array1<tlm_sensor, kEarthSensors>& earthsen);

// ---- Sun sensors --------------------------------------------------------

// Measured sun direction of every scan line in body coordinates,
// sun_bod(3, kMaxLines) (a weighted mean of unit vectors), and
// sunbodfl(kMaxLines) (1 when no sensor contributed), lines 1..nlines.
// Updates tlm.sunsen(s).flag(., 2).
void suncomp(tlm& telemetry, const double* time, int nlines, int gaclac, const navqc& qc, const navctl& ctl,
             float* sun_bod, int32_t* sunbodfl, suncomp_storage& st, runfit3t_storage& fit);

// Limit walk: flags the usable frames of each span whose readings are
// outside navqc ss_lim.
void suntol(Array1<tlm_sensor, kSunSensors>& sunsen, const navqc& qc, const sun_spans& sunrng);

// Consistency walk: as earcnst, except that the last usable reading of a
// span is never flagged for not pairing.
void suncnst(int gaclac, const navqc& qc, sun_spans& sunrng, Array1<tlm_sensor, kSunSensors>& sunsen);

// Unit sun vector in body coordinates of every sensor s at every fitted line
// of procrng(., s) (lines with a smoothed value only), from the readings
// calibrated by navctl ss_scale, ss_offset and turned by ss_mat.
void sunvec(const sun_spans& procrng, const sun_smoothed& sunproc, const navctl& ctl, sun_vectors& sun_bod3);

// Weighted mean over the sensors with a value at each line 1..nlines, the
// weight 1.9 - |readings|; sunbodfl = 1 where the weights do not sum to a
// positive value.
void sunwgt(const sun_vectors& sun_bod3, const sun_smoothed& sunproc, int nlines, float* sun_bod,
            int32_t* sunbodfl);

// ---- Shared by both sensor families (sensor_walks.cpp) ------------------

// Running-fit layout of a sensor family from its control values: GAC
// (gaclac = 1) window nfpts and step nskip frames, 5 lines per frame; LAC
// 20 times both, 1 line per frame.
struct sensor_fit_layout {
  int nfpts;
  int nskip;
  int nper;
};
sensor_fit_layout sensor_layout(int gaclac, int ctl_nfpts, int ctl_nskip);

// Scan lines per frame: 5 for GAC (gaclac = 1), else 1.
int lines_per_frame(int gaclac);

// Flags (flag(i, 2) = 1) the usable frames i of rng(1)..rng(2) whose
// readings val(1, i), val(2, i) lie outside lim(2, 2) (lim(1, j) lowest,
// lim(2, j) highest acceptable value of reading j). No-op for rng(1) = -1.
void sensor_limit_walk(tlm_sensor& sen, const float lim[4], const int rng[2]);

// Texts of the two two-line messages of a consistency walk; the sensor
// number follows the second line of each in 7 columns.
struct sensor_walk_messages {
  std::string_view no_values1, no_values2;  // no usable reading in the span
  std::string_view no_pairs1, no_pairs2;    // no consistent pair
};

// Where a consistency walk ended: the last usable frame it reached (-1 when
// the span had none) and whether that frame paired with its predecessor.
struct sensor_walk_end {
  int last;
  bool paired;
};

// Consistency walk of sensor number k over rng(1)..rng(2) (skipped when
// rng(1) = -1): flags every usable frame consistent with neither usable
// neighbour, except the last one (the caller decides about it), and narrows
// rng to the consistent pairs, or cancels it (rng(1) = -1) with a message.
// rate(2): allowed change per scan line of each reading.
sensor_walk_end sensor_pair_walk(tlm_sensor& sen, const float rate[2], int nper, int k,
                                 const sensor_walk_messages& texts, int rng[2]);

// Smooths both readings of one sensor over the frames rng(1)..rng(2) onto
// their scan lines fitout(2, .), fitflg(.) (line indexes of the scene). A
// span starting at frame 3 or earlier is first widened to frame 1 (rng is
// updated). procrng = the lines covered, procrng(1) = -1 when rng(1) < 1.
void sensor_span_fit(const tlm_sensor& sen, const sensor_fit_layout& lay, const double* time, int rng[2],
                     View2<float> fitout, View1<int32_t> fitflg, float* measlcl, runfit3t_storage& fit,
                     int procrng[2]);

// Refuses a scene whose frames do not fit the line arrays (nlines outside
// 0..kMaxLines, ntlm outside 0..kMaxFrames, or ntlm * nper > nlines), with
// one message naming routine; true when the scene can be processed.
bool sensor_scene_fits(std::string_view routine, int ntlm, int nper, int nlines);

}  // namespace scannav

#endif  // SCANNAV_SENSORS_H
