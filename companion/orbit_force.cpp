// Force model of the companion propagator: point mass, zonal harmonics
// J2..J6 and atmospheric drag.
//
// full_force_model(li, cdrg) / j2_force_model(mu, aj2)
//   Given:    li    int32   degree asked for; capped at kOrbitMaxDegree, below
//                           2 no harmonics (note 1)
//             cdrg  double  Cd A / m, m^2/kg (0: no drag)
//             mu    double  km^3/s^2; aj2 double: J2
//   Returned: the ForceModel
// orbit_derivative(model, y, dy)
//   Given:    y[6]  double  inertial position km, velocity km/s
//   Returned: dy[6] double  velocity km/s, acceleration km/s^2
// above_surface(y) -> bool: |r| above the polar radius kOrbitRe (1 - f);
//   false for a non-finite position
// atmosphere_density(height)
//   Given:    height double km above the ellipsoid
//   Returned: density kg/m^3
// Notes: 1. Zonal potential V = mu/r [1 - sum Jn (R/r)^n Pn(s)], s = z/r,
//           R = kOrbitRe. Its gradient, degree by degree:
//             a_n = Jn mu (R/r)^n / r^2 [((n + 1) Pn + s Pn') u - Pn' z_hat],
//           u = r/|r|, with Pn and Pn' from the Legendre recursions
//           n Pn = (2n - 1) s Pn-1 - (n - 1) Pn-2 and Pn' = s Pn-1' + n Pn-1.
//           J2 is kOrbitJ2; J3..J6 are EGM96: Jn = -sqrt(2n + 1) Cn0 of the
//           normalised coefficients. The field is symmetric about z, so it
//           holds no order above 0.
//        2. Drag: a = -1/2 cdrg rho |w| w with w = v - omega x r the velocity
//           relative to an atmosphere turning with the earth
//           (omega = kOrbitEarthRate); rho in kg/m^3 and w in km/s give
//           km/s^2 after the factor 1000 (m^2/kg kg/m^3 km^2/s^2 = 1e3 km/s^2).
//           The density is a static exponential model in bands (values at the
//           band bases and scale heights of the CIRA-72 based table in common
//           use), at the height above the ellipsoid r - R (1 - f s^2).
//           Above 1000 km the top band goes on; below 0 km the sea-level
//           density holds.
// Called: none.
#include <cmath>

#include "companion/orbit_model.h"

namespace scannav {

namespace {

// EGM96 normalised zonal coefficients Cn0, n = 3..6.
constexpr double kC30 = 9.57254173792e-7;
constexpr double kC40 = 5.39873863789e-7;
constexpr double kC50 = 6.86702913736e-8;
constexpr double kC60 = -1.49957994714e-7;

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

ForceModel full_force_model(int32_t li, double cdrg) {
  ForceModel m;
  m.degree = li < 2 ? 0 : (li > kOrbitMaxDegree ? kOrbitMaxDegree : li);
  m.j[2] = kOrbitJ2;
  m.j[3] = -std::sqrt(7.0) * kC30;
  m.j[4] = -std::sqrt(9.0) * kC40;
  m.j[5] = -std::sqrt(11.0) * kC50;
  m.j[6] = -std::sqrt(13.0) * kC60;
  m.cdrg = cdrg;
  return m;
}

ForceModel j2_force_model(double mu, double aj2) {
  ForceModel m;
  m.mu = mu;
  m.degree = 2;
  m.j[2] = aj2;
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

void orbit_derivative(const ForceModel& model, const double y[6], double dy[6]) {
  const double x = y[0], yy = y[1], z = y[2];
  const double r2 = x * x + yy * yy + z * z;
  const double r = std::sqrt(r2);
  const double s = z / r;
  const double central = -model.mu / (r2 * r);
  double radial = 0.0;  // coefficient of u / r^2 (times mu) from the zonals
  double polar = 0.0;   // coefficient of z_hat / r^2 (times mu)
  if (model.degree >= 2) {
    double p0 = 1.0, p1 = s;      // P(n-2), P(n-1)
    double d1 = 1.0;              // P'(n-1)
    const double q = kOrbitRe / r;
    double qn = q;                // (R/r)^(n-1)
    for (int n = 2; n <= model.degree; ++n) {
      const double pn = ((2.0 * n - 1.0) * s * p1 - (n - 1.0) * p0) / n;
      const double dn = s * d1 + n * p1;
      qn *= q;
      radial += model.j[n] * qn * ((n + 1.0) * pn + s * dn);
      polar -= model.j[n] * qn * dn;
      p0 = p1;
      p1 = pn;
      d1 = dn;
    }
  }
  const double g = model.mu / r2;
  dy[0] = y[3];
  dy[1] = y[4];
  dy[2] = y[5];
  dy[3] = central * x + g * radial * x / r;
  dy[4] = central * yy + g * radial * yy / r;
  dy[5] = central * z + g * (radial * s + polar);
  if (model.cdrg > 0.0) {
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
}

}  // namespace scannav
