// The companion vector and matrix routines against hand-worked products and
// exact inverses, and the singular and out-of-range paths of invert_matrix.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <vector>

#include "companion/companion.h"

namespace scannav::test {
namespace {

TEST(CrossProduct, RightHandedHandValues) {
  struct Case { float a[3], b[3], want[3]; } cases[] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
      {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
      {{2, 0, 0}, {4, 0, 0}, {0, 0, 0}}};
  for (const auto& c : cases) {
    float got[3];
    cross_product(c.a, c.b, got);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i], c.want[i]) << "component " << i + 1;
  }
}

TEST(MatrixMultiply, LeftFactorFirstColumnMajor) {
  // a rows (1 2 3; 4 5 6; 7 8 10), b rows (1 0 2; 0 1 0; 3 0 1): worked by hand,
  // a.b rows (10 2 5; 22 5 14; 37 8 24); b.a would be rows (15 18 23; 4 5 6; 10 14 19).
  const float a[9] = {1, 4, 7, 2, 5, 8, 3, 6, 10};
  const float b[9] = {1, 0, 3, 0, 1, 0, 2, 0, 1};
  const float want[9] = {10, 22, 37, 2, 5, 8, 5, 14, 24};
  float got[9];
  matrix_multiply(a, b, got);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(got[k], want[k]) << "element " << k;
}

TEST(MatrixVectorMultiply, FourByFourHandValues) {
  // Rows (1 2 0 0; 0 1 0 -1; 3 0 1 0; 0 0 2 1) times (1, -1, 2, 3).
  const double m[16] = {1, 0, 3, 0, 2, 1, 0, 0, 0, 0, 1, 2, 0, -1, 0, 1};
  const double x[4] = {1, -1, 2, 3};
  const double want[4] = {-1, -4, 5, 7};
  double y[4];
  matrix_vector_multiply(m, 4, x, y);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(y[i], want[i]) << "row " << i + 1;
}

// Column-major copy of a row-major n x n table.
std::vector<double> column_major(const std::vector<std::vector<double>>& rows) {
  const size_t n = rows.size();
  std::vector<double> m(n * n);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < n; ++j) m[i + n * j] = rows[i][j];
  return m;
}

struct InverseCase {
  const char* name;
  std::vector<std::vector<double>> a, inverse;  // row-major; inverse exact (rational arithmetic)
  double tol;                                   // absolute, per element of the inverse
};

void PrintTo(const InverseCase& c, std::ostream* os) { *os << c.name; }

class InvertMatrixKnown : public ::testing::TestWithParam<InverseCase> {};

TEST_P(InvertMatrixKnown, GivesTheExactInverseAndSolution) {
  const InverseCase& c = GetParam();
  const int n = static_cast<int>(c.a.size());
  std::vector<double> a = column_major(c.a);
  const std::vector<double> want = column_major(c.inverse);
  std::vector<double> b(n), x(n, -99.0);
  for (int i = 0; i < n; ++i) b[i] = i + 1.0 - 0.5 * i * i;
  const std::vector<double> b0 = b;
  int status = -1;
  invert_matrix(a.data(), b.data(), n, n, x.data(), status);
  ASSERT_EQ(status, 0);
  for (int k = 0; k < n * n; ++k)
    EXPECT_NEAR(a[k], want[k], c.tol) << "element (" << k % n + 1 << ", " << k / n + 1 << ")";
  EXPECT_EQ(b, b0) << "b must not change";
  // x = inverse . b, with the exact inverse.
  for (int i = 0; i < n; ++i) {
    double xi = 0.0;
    for (int j = 0; j < n; ++j) xi += want[i + n * j] * b[j];
    EXPECT_NEAR(x[i], xi, c.tol * n * 10) << "x(" << i + 1 << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InvertMatrixKnown,
    ::testing::Values(
        // Second-difference matrix: inverse (3 2 1; 2 4 2; 1 2 3) / 4.
        InverseCase{"tridiagonal3",
                    {{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}},
                    {{0.75, 0.5, 0.25}, {0.5, 1.0, 0.5}, {0.25, 0.5, 0.75}},
                    1e-15},
        // Hilbert matrix of order 4 and its integer inverse (condition about 1.6e4).
        InverseCase{"hilbert4",
                    {{1, 1.0 / 2, 1.0 / 3, 1.0 / 4},
                     {1.0 / 2, 1.0 / 3, 1.0 / 4, 1.0 / 5},
                     {1.0 / 3, 1.0 / 4, 1.0 / 5, 1.0 / 6},
                     {1.0 / 4, 1.0 / 5, 1.0 / 6, 1.0 / 7}},
                    {{16, -120, 240, -140},
                     {-120, 1200, -2700, 1680},
                     {240, -2700, 6480, -4200},
                     {-140, 1680, -4200, 2800}},
                    1e-8},
        // Zero diagonal: every column needs a row interchange, which the
        // inverse must undo on its columns.
        InverseCase{"zero_diagonal4",
                    {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 2}, {0, 0, 4, 0}},
                    {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0.25}, {0, 0, 0.5, 0}},
                    0.0},
        // Integer 6 x 6 with a(1,1) = 0; inverse by exact rational elimination.
        InverseCase{"integer6",
                    {{0, 2, 1, 0, 3, 1},
                     {1, 0, 4, 2, 0, 1},
                     {3, 1, 0, 1, 2, 0},
                     {0, 5, 1, 0, 1, 2},
                     {2, 0, 1, 3, 0, 1},
                     {1, 1, 0, 2, 1, 0}},
                    {{-61.0 / 342, 1.0 / 57, 7.0 / 18, 1.0 / 19, 1.0 / 18, -101.0 / 342},
                     {-73.0 / 342, 4.0 / 57, 1.0 / 18, 4.0 / 19, -5.0 / 18, 109.0 / 342},
                     {-1.0 / 18, 1.0 / 3, 1.0 / 18, 0, -5.0 / 18, 1.0 / 18},
                     {2.0 / 171, -1.0 / 57, -2.0 / 9, -1.0 / 19, 1.0 / 9, 79.0 / 171},
                     {7.0 / 19, -1.0 / 19, 0, -3.0 / 19, 0, 1.0 / 19},
                     {43.0 / 114, -6.0 / 19, -1.0 / 6, 1.0 / 19, 5.0 / 6, -97.0 / 114}},
                    1e-14}),
    [](const ::testing::TestParamInfo<InverseCase>& info) { return std::string(info.param.name); });

TEST(InvertMatrix, SingularityIsJudgedRelativeToEachRow) {
  // The second-difference matrix with its rows scaled by 1e-100, 1 and
  // 1e+100 is as regular as the unscaled one (an absolute pivot threshold
  // would call it singular); its inverse is the unscaled inverse with its
  // columns scaled by 1e+100, 1 and 1e-100.
  const double s[3] = {1e-100, 1.0, 1e100};
  const double rows[3][3] = {{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}};
  const double inv[3][3] = {{0.75, 0.5, 0.25}, {0.5, 1.0, 0.5}, {0.25, 0.5, 0.75}};
  double a[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[i + 3 * j] = rows[i][j] * s[i];
  const double b[3] = {s[0], 0.0, s[2]};  // a . (1, 1, 1)
  double x[3];
  int status = -1;
  invert_matrix(a, b, 3, 3, x, status);
  ASSERT_EQ(status, 0);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const double want = inv[i][j] / s[j];
      EXPECT_NEAR(a[i + 3 * j] / want, 1.0, 1e-15) << i + 1 << "," << j + 1;
    }
    EXPECT_NEAR(x[i], 1.0, 1e-15);
  }
}

TEST(InvertMatrix, OverflowIsNotReportedAsSuccess) {
  // Rows scaled by 1e-200 and 1e+200: the elimination overflows on the way
  // (1e+200 times 5e+199); such an inverse once came back with status 0 and
  // infinite elements.
  const double s[3] = {1e-200, 1.0, 1e200};
  const double rows[3][3] = {{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}};
  double a[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[i + 3 * j] = rows[i][j] * s[i];
  const double b[3] = {1, 1, 1};
  double x[3];
  int status = -1;
  invert_matrix(a, b, 3, 3, x, status);
  EXPECT_EQ(status, 1);
}

TEST(InvertMatrix, LeadingDimensionLargerThanOrder) {
  // The 3 x 3 second-difference matrix inside a 5-row array; rows 4 and 5
  // hold sentinels that must survive.
  const int ndim = 5;
  double a[ndim * 3];
  for (double& v : a) v = 1234.5;
  const double rows[3][3] = {{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[i + ndim * j] = rows[i][j];
  const double b[3] = {1, 0, 1};
  double x[3];
  int status = -1;
  invert_matrix(a, b, 3, ndim, x, status);
  ASSERT_EQ(status, 0);
  const double inv[3][3] = {{0.75, 0.5, 0.25}, {0.5, 1.0, 0.5}, {0.25, 0.5, 0.75}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(a[i + ndim * j], inv[i][j], 1e-15);
  for (int j = 0; j < 3; ++j) {
    EXPECT_EQ(a[3 + ndim * j], 1234.5);
    EXPECT_EQ(a[4 + ndim * j], 1234.5);
  }
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(x[i], 1.0, 1e-15);  // (1, 0, 1) = A . (1, 1, 1)
}

TEST(InvertMatrix, SingularMatricesReportStatusOneWithoutDividingByZero) {
  const double nan = std::nan("");
  struct Case { const char* name; double a[9]; } cases[] = {
      {"rank two", {1, 4, 7, 2, 5, 8, 3, 6, 9}},        // rows (1 2 3; 4 5 6; 7 8 9)
      {"equal rows", {1, 1, 0, 2, 2, 1, 3, 3, 5}},      // rows 1 and 2 equal
      {"zero row", {1, 0, 2, 2, 0, 3, 4, 0, 5}},        // row 2 all zeros
      {"zero column", {1, 2, 3, 0, 0, 0, 4, 5, 7}},     // column 2 all zeros
      {"all zeros", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"not a number", {1, 0, 0, 0, nan, 0, 0, 0, 1}},
  };
  for (auto& c : cases) {
    const double b[3] = {1, 2, 3};
    double x[3] = {0, 0, 0};
    int status = -1;
    std::feclearexcept(FE_ALL_EXCEPT);
    invert_matrix(c.a, b, 3, 3, x, status);
    const bool divided_by_zero = std::fetestexcept(FE_DIVBYZERO) != 0;
    EXPECT_EQ(status, 1) << c.name;
    EXPECT_FALSE(divided_by_zero) << c.name;
    if (std::string(c.name) == "not a number") continue;
    for (double v : c.a) EXPECT_TRUE(std::isfinite(v)) << c.name;
    for (double v : x) EXPECT_TRUE(std::isfinite(v)) << c.name;
  }
}

TEST(InvertMatrix, OrderOrLeadingDimensionOutOfRangeTouchesNothing) {
  struct Case { int n, ndim; } cases[] = {{0, 0}, {-1, 3}, {kMaxInvertOrder + 1, kMaxInvertOrder + 1}, {3, 2}};
  for (const auto& c : cases) {
    double a[4] = {2, 0, 0, 2};
    const double b[2] = {1, 1};
    double x[2] = {-7, -7};
    int status = -1;
    invert_matrix(a, b, c.n, c.ndim, x, status);
    EXPECT_EQ(status, 2) << c.n << " " << c.ndim;
    EXPECT_EQ(a[0], 2.0);
    EXPECT_EQ(a[3], 2.0);
    EXPECT_EQ(x[0], -7.0);
    EXPECT_EQ(x[1], -7.0);
  }
}

TEST(InvertMatrix, LargestOrderRoundTrips) {
  // Diagonally dominant 16 x 16: a . a^-1 = I.
  const int n = kMaxInvertOrder;
  std::vector<double> a(n * n), inv(n * n), b(n, 1.0), x(n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) a[i + n * j] = (i == j) ? n + 1.0 : 1.0 / (1 + i + 2 * j);
  inv = a;
  int status = -1;
  invert_matrix(inv.data(), b.data(), n, n, x.data(), status);
  ASSERT_EQ(status, 0);
  for (int i = 0; i < n; ++i) {
    double ax = 0.0;
    for (int j = 0; j < n; ++j) {
      double e = 0.0;
      for (int k = 0; k < n; ++k) e += a[i + n * k] * inv[k + n * j];
      EXPECT_NEAR(e, i == j ? 1.0 : 0.0, 1e-14) << i << "," << j;
      ax += a[i + n * j] * x[j];
    }
    EXPECT_NEAR(ax, 1.0, 1e-14) << "row " << i;
  }
}

}  // namespace
}  // namespace scannav::test
