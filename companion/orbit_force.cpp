// Force model of the companion propagator: the earth's field in spherical
// harmonics, sun and moon, radiation pressure and atmospheric drag; and the
// J2 model of the mean-element definition.
//
// full_force_model(eo, year, day, li, mi, cdrg) / j2_force_model(mu, aj2)
//   Given:    eo    EarthOrientation  the pass's earth orientation (kept by
//                   address: it must outlive the model)
//             year, day int32  date of the model's time origin (00:00 UTC)
//             li, mi int32  degree and order asked for; capped at
//                   kOrbitMaxDegree, the order at the degree; li below 2
//                   gives the central force alone (note 1)
//             cdrg  double  Cd A / m, m^2/kg (0: no drag)
//             mu    double  km^3/s^2; aj2 double: J2
//   Returned: the ForceModel
// orbit_derivative(model, t, y, dy)
//   Given:    t     double  s from the model's origin
//             y[6]  double  inertial position km, velocity km/s
//   Returned: dy[6] double  velocity km/s, acceleration km/s^2
// above_surface(y) -> bool: |r| above the polar radius kOrbitRe (1 - f);
//   false for a non-finite position
// atmosphere_density(height)
//   Given:    height double km above the ellipsoid
//   Returned: density kg/m^3
// Notes: 1. The field (full model) is evaluated at the earth-fixed position
//           m r of the earth rotation at t (earth_rotation_at) and turned
//           back with m^T: the harmonics turn with the earth. Its GM and
//           radius are the model's own (geopotential.h).
//        2. Sun and moon: point masses with the indirect term, their
//           positions interpolated in the model's window (orbit_bodies.cpp).
//           GM of the sun 1.32712440018e11 and of the moon 4902.800066
//           km^3/s^2 (IERS Conventions 2010, table 1.1; DE405).
//        3. Radiation pressure: cannonball of coefficient kOrbitRadiationCoefficient
//           with the conical shadow of the earth (radiation_acceleration.cpp,
//           sunlit_fraction.cpp).
//        4. Drag: a = -1/2 cdrg rho |w| w with w = v - omega x r the velocity
//           relative to an atmosphere turning with the earth
//           (omega = kOrbitEarthRate); rho in kg/m^3 and w in km/s give
//           km/s^2 after the factor 1000 (m^2/kg kg/m^3 km^2/s^2 = 1e3 km/s^2).
//           The density is a static exponential model in bands (values at the
//           band bases and scale heights of the CIRA-72 based table in common
//           use), at the height above the ellipsoid r - R (1 - f s^2).
//           Above 1000 km the top band goes on; below 0 km the sea-level
//           density holds.
//        5. The J2 model: V = mu/r [1 - J2 (R/r)^2 P2(s)], s = z/r, R =
//           kOrbitRe; a = J2 mu (R/r)^2 / r^2 [(3 P2 + s P2') u - P2' z_hat]
//           (the arithmetic of the mean-element definition, kept as it was).
// Called: earth_rotation_at, geopotential_acceleration, body_positions,
//         third_body_acceleration, radiation_acceleration.
#include <cmath>

#include "companion/geopotential.h"
#include "companion/orbit_model.h"

namespace scannav {

namespace {

constexpr double kSunGm = 1.32712440018e11;  // km^3/s^2
constexpr double kMoonGm = 4902.800066;      // km^3/s^2

constexpr double kDragUnits = 1.0e3;  // (m^2/kg)(kg/m^3)(km/s)^2 -> km/s^2

struct DensityBand {
  double base;    // km
  double rho;     // kg/m^3 at the base
  double height;  // scale height, km
};

constexpr DensityBand kBands[] = {
    {0.0, 1.225, 7.249},          {25.0, 3.899e-2, 6.349},     {30.0, 1.774e-2, 6.682},
    {40.0, 3.972e-3, 7.554},      {50.0, 1.057e-3, 8.382},     {60.0, 3.206e-4, 7.714},
    {70.0, 8.770e-5, 6.549},      {80.0, 1.905e-5, 5.799},     {90.0, 3.396e-6, 5.382},
    {100.0, 5.297e-7, 5.877},     {110.0, 9.661e-8, 7.263},    {120.0, 2.438e-8, 9.473},
    {130.0, 8.484e-9, 12.636},    {140.0, 3.845e-9, 16.149},   {150.0, 2.070e-9, 22.523},
    {180.0, 5.464e-10, 29.740},   {200.0, 2.789e-10, 37.105},  {250.0, 7.248e-11, 45.546},
    {300.0, 2.418e-11, 53.628},   {350.0, 9.518e-12, 53.298},  {400.0, 3.725e-12, 58.515},
    {450.0, 1.585e-12, 60.828},   {500.0, 6.967e-13, 63.822},  {600.0, 1.454e-13, 71.835},
    {700.0, 3.614e-14, 88.667},   {800.0, 1.170e-14, 124.64},  {900.0, 5.245e-15, 181.05},
    {1000.0, 3.019e-15, 268.00},
};
constexpr int kBandCount = static_cast<int>(sizeof(kBands) / sizeof(kBands[0]));

}  // namespace

ForceModel full_force_model(const EarthOrientation& eo, int32_t year, int32_t day, int32_t li, int32_t mi,
                            double cdrg) {
  ForceModel m;
  m.full = true;
  m.degree = li < 2 ? 0 : (li > kOrbitMaxDegree ? kOrbitMaxDegree : li);
  m.order = mi < 0 ? 0 : (mi > m.degree ? m.degree : mi);
  m.cdrg = cdrg;
  m.radiation = kOrbitRadiationCoefficient;
  m.bodies = true;
  m.eo = &eo;
  m.year = year;
  m.day = day;
  return m;
}

ForceModel j2_force_model(double mu, double aj2) {
  ForceModel m;
  m.mu = mu;
  m.j2 = aj2;
  return m;
}

bool above_surface(const double y[6]) {
  const double polar = kOrbitRe * (1.0 - kOrbitFlattening);
  return y[0] * y[0] + y[1] * y[1] + y[2] * y[2] > polar * polar;
}

double atmosphere_density(double height) {
  if (!(height > kBands[0].base)) return kBands[0].rho;
  int b = kBandCount - 1;
  while (b > 0 && height < kBands[b].base) --b;
  return kBands[b].rho * std::exp(-(height - kBands[b].base) / kBands[b].height);
}

namespace {

// The J2 model's acceleration (note 5).
void j2_acceleration(const ForceModel& model, const double y[6], double acc[3]) {
  const double x = y[0], yy = y[1], z = y[2];
  const double r2 = x * x + yy * yy + z * z;
  const double r = std::sqrt(r2);
  const double s = z / r;
  const double central = -model.mu / (r2 * r);
  const double q = kOrbitRe / r;
  const double p2 = (3.0 * s * s - 1.0) / 2.0;
  const double d2 = s + 2.0 * s;
  const double qn = q * q;
  const double radial = model.j2 * qn * (3.0 * p2 + s * d2);
  const double polar = -model.j2 * qn * d2;
  const double g = model.mu / r2;
  acc[0] = central * x + g * radial * x / r;
  acc[1] = central * yy + g * radial * yy / r;
  acc[2] = central * z + g * (radial * s + polar);
}

// The earth's field, evaluated earth-fixed and turned back inertial.
void field_acceleration(const ForceModel& model, double t, const double r[3], double acc[3]) {
  const EarthRotation rot = earth_rotation_at(*model.eo, model.year, model.day, t);
  double ref[3], aef[3];
  for (int i = 0; i < 3; ++i) ref[i] = rot.m[i][0] * r[0] + rot.m[i][1] * r[1] + rot.m[i][2] * r[2];
  geopotential_acceleration(model.degree, model.order, ref, aef);
  for (int i = 0; i < 3; ++i) acc[i] = rot.m[0][i] * aef[0] + rot.m[1][i] * aef[1] + rot.m[2][i] * aef[2];
}

void add_drag(const ForceModel& model, const double y[6], double dy[6]) {
  const double x = y[0], yy = y[1], z = y[2];
  const double r = std::sqrt(x * x + yy * yy + z * z);
  const double s = z / r;
  const double wx = y[3] + kOrbitEarthRate * yy;
  const double wy = y[4] - kOrbitEarthRate * x;
  const double wz = y[5];
  const double w = std::sqrt(wx * wx + wy * wy + wz * wz);
  const double height = r - kOrbitRe * (1.0 - kOrbitFlattening * s * s);
  const double k = -0.5 * model.cdrg * atmosphere_density(height) * w * kDragUnits;
  dy[3] += k * wx;
  dy[4] += k * wy;
  dy[5] += k * wz;
}

void add_bodies(const ForceModel& model, double t, const double r[3], double dy[6]) {
  double sun[3], moon[3], a[3];
  body_positions(model, t, sun, moon);
  third_body_acceleration(kSunGm, sun, r, a);
  for (int c = 0; c < 3; ++c) dy[c + 3] += a[c];
  third_body_acceleration(kMoonGm, moon, r, a);
  for (int c = 0; c < 3; ++c) dy[c + 3] += a[c];
  if (model.radiation > 0.0) {
    radiation_acceleration(model.radiation, sun, r, a);
    for (int c = 0; c < 3; ++c) dy[c + 3] += a[c];
  }
}

}  // namespace

void orbit_derivative(const ForceModel& model, double t, const double y[6], double dy[6]) {
  dy[0] = y[3];
  dy[1] = y[4];
  dy[2] = y[5];
  if (!model.full) {
    j2_acceleration(model, y, dy + 3);
    return;
  }
  field_acceleration(model, t, y, dy + 3);
  if (model.bodies) add_bodies(model, t, y, dy);
  if (model.cdrg > 0.0) add_drag(model, y, dy);
}

}  // namespace scannav
