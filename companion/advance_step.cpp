// advance_step: one step of the propagator's grid (kOrbitStepSeconds) in
// kMultistepSubsteps fixed steps of the Adams-Bashforth-Moulton method.
//
// Given:    model    ForceModel  the propagation's force model
//           t        double      s from the model's origin, start of the step
// Given and returned:
//           history  MultistepHistory  of the propagation (empty at its start)
//           y[6]     double      inertial state, km and km/s
// Notes: 1. Substeps of 30 s: the terms of degree 40 of the field vary with
//           periods near 150 s along a low orbit, which an eighth-order
//           multistep method follows to centimetres at 30 s but not at 60 s
//           (metres over 10 hours; tests).
// Called: multistep_step.
#include "companion/orbit_model.h"

namespace scannav {

void advance_step(ForceModel& model, MultistepHistory& history, double t, double y[6]) {
  const double h = kOrbitStepSeconds / kMultistepSubsteps;
  for (int k = 0; k < kMultistepSubsteps; ++k) multistep_step(model, history, t + h * k, y, h);
}

}  // namespace scannav
