// tlm: the processed navigation telemetry of one scene.
//
// Built by navtlm from the frames; read by the attitude and tilt stages, and
// the sensor preprocessing and sc_att set further entries of its flag arrays
// in place. Index i is the frame (1..ntlm), j the line slot (1..5), k the
// sensor, c the component. Field names, element types and capacities follow
// the record's description; its memory layout is internal.
#ifndef SCANNAV_TLM_H
#define SCANNAV_TLM_H

#include <cstdint>

#include "base/array.h"
#include "scannav/records.h"

namespace scannav {

constexpr int kMaxLines = SCANNAV_MAX_LINES;
constexpr int kMaxFrames = SCANNAV_MAX_FRAMES;
constexpr int kSlots = SCANNAV_GAC_LINES_PER_FRAME;
constexpr int kSunSensors = 3;
constexpr int kEarthSensors = 2;

// One sun or earth sensor's samples, one per frame.
struct tlm_sensor {
  // (i, m): m = 1 sample status, m = 2 sample-time check; 0 usable, 1 unusable.
  Array2<int32_t, kMaxFrames, 2> flag;
  // (c, i): sun sensor: the two angles; earth sensor: c = 1 horizon width,
  // c = 2 horizon phase in (-180, 180], degrees.
  Array2<float, 2, kMaxFrames> val;
  // (i): sample time minus frame time, s.
  Array1<float, kMaxFrames> dt;
};

struct tlm_tilt {
  // (j, i): 0 static state, angle valid; 2 moving, measured angle valid; 1 unusable.
  Array2<int32_t, kSlots, kMaxFrames> flag;
  // (j, i): tilt angle, degrees (0 when unusable).
  Array2<float, kSlots, kMaxFrames> val;
};

struct tlm_att {
  // (c, i): spacecraft-provided yaw, roll, pitch of frame i, degrees.
  Array2<float, 3, kMaxFrames> val;
  // (i): 0 usable, 1 unusable.
  Array1<int32_t, kMaxFrames> flag;
};

struct tlm {
  int32_t ntlm;                               // frames in the scene
  tlm_tilt tilt;
  tlm_att att;
  Array1<tlm_sensor, kSunSensors> sunsen;     // sunsen(k), k = 1..3
  Array1<tlm_sensor, kEarthSensors> earthsen; // earthsen(k), k = 1..2
};

}  // namespace scannav

#endif  // SCANNAV_TLM_H
