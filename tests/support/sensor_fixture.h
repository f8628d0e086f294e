// Telemetry fixtures for the earth- and sun-sensor preprocessing tests: a
// scene of ntlm frames whose sensor samples are set one by one.
#ifndef SCANNAV_TESTS_SENSOR_FIXTURE_H
#define SCANNAV_TESTS_SENSOR_FIXTURE_H

#include <memory>
#include <string>
#include <vector>

#include "src/attitude/sensors.h"
#include "src/smoothing/smoothing.h"
#include "src/tlm.h"

namespace scannav::test {

// Line spacing of the scan lines, s: 1/6 s for LAC, 4/6 s for GAC.
inline double line_spacing(int gaclac) { return gaclac == 1 ? 4.0 / 6.0 : 1.0 / 6.0; }

struct SensorScene {
  std::unique_ptr<tlm> t = std::make_unique<tlm>();  // zero-filled
  std::unique_ptr<runfit3t_storage> fit = std::make_unique<runfit3t_storage>();
  std::vector<double> time;
  navqc qc{};
  navctl ctl{};
  int gaclac = 0;
  int nlines = 0;

  // A scene of ntlm frames in which no sensor has data; line l at time
  // (l - 1) x the line spacing.
  SensorScene(int ntlm, int gaclac_) : gaclac(gaclac_) {
    t->ntlm = ntlm;
    nlines = ntlm * (gaclac == 1 ? 5 : 1);
    time.resize(static_cast<size_t>(nlines) + 1);
    for (int l = 1; l <= nlines; ++l) time[static_cast<size_t>(l - 1)] = (l - 1) * line_spacing(gaclac);
    for (int i = 1; i <= ntlm; ++i) {
      for (auto* sen : sensors()) {
        sen->flag(i, 1) = 1;
        sen->flag(i, 2) = 1;
      }
    }
  }

  std::vector<tlm_sensor*> sensors() {
    return {&t->earthsen(1), &t->earthsen(2), &t->sunsen(1), &t->sunsen(2), &t->sunsen(3)};
  }

  // Time of the first line of frame i, s.
  double frame_time(int i) const { return time[static_cast<size_t>((i - 1) * (gaclac == 1 ? 5 : 1))]; }
};

// Frame i of sen carries the readings (v1, v2); with data = false the
// sensor reported no valid reading in it (flag column 1 set) while its
// sample time passed (column 2 clear), as the telemetry conversion leaves it.
inline void reading(tlm_sensor& sen, int i, float v1, float v2, bool data = true, float dt = 0.0f) {
  sen.flag(i, 1) = data ? 0 : 1;
  sen.flag(i, 2) = 0;
  sen.val(1, i) = v1;
  sen.val(2, i) = v2;
  sen.dt(i) = dt;
}

// Frames first..last whose measurement flag (column 2) is set, among those
// with data (column 1 = 0).
inline std::vector<int> flagged(const tlm_sensor& sen, int first, int last) {
  std::vector<int> out;
  for (int i = first; i <= last; ++i) {
    if (sen.flag(i, 1) == 0 && sen.flag(i, 2) != 0) out.push_back(i);
  }
  return out;
}

// The span of frames with data, as the preprocessing starts from it.
inline void data_span(const tlm_sensor& sen, int ntlm, int rng[2]) { actrng(ntlm, sen.flag.col(1), rng); }

}  // namespace scannav::test

#endif  // SCANNAV_TESTS_SENSOR_FIXTURE_H
