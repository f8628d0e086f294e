// The earth's gravity field in spherical harmonics: the coefficients the
// library compiles in (EGM2008, fully normalised, tide-free, to degree and
// order 90; the table is generated at build time from data/EGM2008_90.gfc by
// cmake/gfc_table.cmake), and the potential and acceleration of the field to
// a chosen degree and order at an earth-fixed position.
//
// The model's own constants go with its coefficients: GM = 398600.4415
// km^3/s^2 and a = 6378.1363 km (the orbit layer's kOrbitGe = 398600.5 and
// kOrbitRe = 6378.137 remain the constants of the mean-element definition
// only).
//
// Method: the Cunningham recursion of the solid harmonics
//   V_nm = (a/r)^(n+1) P_nm(sin phi) cos(m lambda),
//   W_nm = (a/r)^(n+1) P_nm(sin phi) sin(m lambda),
// in Cartesian coordinates (no singularity at the poles), carried in fully
// normalised form (the normalised V, W times the normalised C, S give the
// same terms as the unnormalised products, and stay within range to degree
// 90 and beyond). References: Cunningham (1970), Celestial Mechanics 2,
// 207-216; Montenbruck and Gill, Satellite Orbits (2000), 3.2.4-3.2.5,
// whose unnormalised recursions and acceleration sums are normalised here
// with N_nm = sqrt((2 - delta_m0)(2n + 1)(n - m)! / (n + m)!).
#ifndef SCANNAV_COMPANION_GEOPOTENTIAL_H
#define SCANNAV_COMPANION_GEOPOTENTIAL_H

namespace scannav {

constexpr int kGeopotentialDegree = 90;  // highest degree and order held
constexpr int kGeopotentialCount = (kGeopotentialDegree + 1) * (kGeopotentialDegree + 2) / 2;

struct GeopotentialCoefficient {
  double c, s;  // fully normalised C_nm, S_nm
};

// C and S of degree n, order m at entry n (n + 1) / 2 + m (degree 1 is 0:
// the origin is the centre of mass).
extern const GeopotentialCoefficient kGeopotentialCoefficients[kGeopotentialCount];
extern const double kGeopotentialGm;      // km^3/s^2
extern const double kGeopotentialRadius;  // km

// Potential U = GM/a sum_{n<=degree, m<=min(n, order)} (C_nm V_nm + S_nm W_nm)
// (km^2/s^2, positive, the central term GM/r included) at the earth-fixed
// position r (km, r != 0); degree and order within 0..kGeopotentialDegree.
double geopotential(int degree, int order, const double r[3]);

// Acceleration grad U (km/s^2, earth-fixed components) of the same sum.
void geopotential_acceleration(int degree, int order, const double r[3], double acc[3]);

}  // namespace scannav

#endif  // SCANNAV_COMPANION_GEOPOTENTIAL_H
