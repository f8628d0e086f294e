// matrix_quaternion: the quaternion of a rotation matrix (ccsds_messages.h).
// Given:    m   double[3][3], v_B = m v_A, row-major
// Returned: q   double[4]: q1, q2, q3, qc (scalar last), unit, qc >= 0
// Notes: the largest of 1 + trace and 1 + 2 m_kk - trace is used for the
//        first component (Shepperd), so no division is by a small value.
//        Accuracy: for an orthonormal m to within e, |q| components within
//        about e of the exact ones.
// Called: std::sqrt
#include <cmath>

#include "tools/navpass/ccsds_messages.h"

namespace navpass {

void matrix_quaternion(const double m[3][3], double q[4]) {
  const double tr = m[0][0] + m[1][1] + m[2][2];
  // 4 qc^2 = 1 + tr, 4 q_k^2 = 1 + 2 m_kk - tr.
  const double d[4] = {1.0 + 2.0 * m[0][0] - tr, 1.0 + 2.0 * m[1][1] - tr, 1.0 + 2.0 * m[2][2] - tr, 1.0 + tr};
  int k = 3;
  for (int i = 0; i < 3; ++i)
    if (d[i] > d[k]) k = i;
  const double s = 2.0 * std::sqrt(d[k]);  // 4 |q_k|
  // Off-diagonal sums and differences: m12 - m21 = 4 q3 qc, m12 + m21 = 4 q1 q2, ...
  const double a23 = m[1][2] - m[2][1], a31 = m[2][0] - m[0][2], a12 = m[0][1] - m[1][0];
  const double s12 = m[0][1] + m[1][0], s13 = m[0][2] + m[2][0], s23 = m[1][2] + m[2][1];
  switch (k) {
    case 3: q[3] = s / 4.0; q[0] = a23 / s; q[1] = a31 / s; q[2] = a12 / s; break;
    case 0: q[0] = s / 4.0; q[3] = a23 / s; q[1] = s12 / s; q[2] = s13 / s; break;
    case 1: q[1] = s / 4.0; q[3] = a31 / s; q[0] = s12 / s; q[2] = s23 / s; break;
    default: q[2] = s / 4.0; q[3] = a12 / s; q[0] = s13 / s; q[1] = s23 / s; break;
  }
  const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  const double sign = q[3] < 0.0 ? -1.0 : 1.0;
  for (int i = 0; i < 4; ++i) q[i] *= sign / n;
}

}  // namespace navpass
