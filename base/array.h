// 1-based, column-major arrays and views.
//
// The navigation formulas are written with indexes from 1 and the first index
// varying fastest. These small types keep them that way in the code:
//   Array1/2/3<T, N...>  fixed-capacity storage owned by the workspace;
//   View1/2/3<T>         a window onto caller memory (host arrays, records).
// Element (i, j) of a two-dimensional array with leading dimension n1 sits at
// offset (i - 1) + n1 * (j - 1). Indexes are checked when SCANNAV_BOUNDS_CHECK
// is defined (every build but the release one); a failed check is a
// programming error and aborts with the index and the bound.
#ifndef SCANNAV_ARRAY_H
#define SCANNAV_ARRAY_H

#include <cstddef>

namespace scannav {

[[noreturn]] void bounds_failure(long index, long bound);

inline void check_index(long i, long n) {
#ifdef SCANNAV_BOUNDS_CHECK
  if (i < 1 || i > n) bounds_failure(i, n);
#else
  (void)i;
  (void)n;
#endif
}

// View onto n consecutive elements of caller memory, indexed 1..n.
template <class T>
class View1 {
 public:
  View1(T* data, int n) : p_(data), n_(n) {}
  T& operator()(int i) const {
    check_index(i, n_);
    return p_[i - 1];
  }
  T* data() const { return p_; }
  int size() const { return n_; }
  // View of elements first..first+n-1 (a window starting inside this one).
  View1 from(int first, int n) const {
    check_index(first, n_ + 1);
    return View1(p_ + (first - 1), n);
  }

 private:
  T* p_;
  int n_;
};

// View onto an (n1, n2) column-major array of caller memory.
template <class T>
class View2 {
 public:
  View2(T* data, int n1, int n2) : p_(data), n1_(n1), n2_(n2) {}
  T& operator()(int i, int j) const {
    check_index(i, n1_);
    check_index(j, n2_);
    return p_[(i - 1) + static_cast<std::ptrdiff_t>(n1_) * (j - 1)];
  }
  // Column j as a pointer to its first element.
  T* col(int j) const {
    check_index(j, n2_);
    return p_ + static_cast<std::ptrdiff_t>(n1_) * (j - 1);
  }
  T* data() const { return p_; }
  int rows() const { return n1_; }
  int cols() const { return n2_; }

 private:
  T* p_;
  int n1_, n2_;
};

// View onto an (n1, n2, n3) column-major array of caller memory.
template <class T>
class View3 {
 public:
  View3(T* data, int n1, int n2, int n3) : p_(data), n1_(n1), n2_(n2), n3_(n3) {}
  T& operator()(int i, int j, int k) const {
    check_index(i, n1_);
    check_index(j, n2_);
    check_index(k, n3_);
    return p_[(i - 1) + static_cast<std::ptrdiff_t>(n1_) * ((j - 1) + static_cast<std::ptrdiff_t>(n2_) * (k - 1))];
  }
  // The (n1, n2) slice k, as a pointer to its first element.
  T* slice(int k) const {
    check_index(k, n3_);
    return p_ + static_cast<std::ptrdiff_t>(n1_) * n2_ * (k - 1);
  }
  T* data() const { return p_; }

 private:
  T* p_;
  int n1_, n2_, n3_;
};

// Fixed-capacity storage, indexed 1..N.
template <class T, int N>
struct Array1 {
  T v[N];
  T& operator()(int i) {
    check_index(i, N);
    return v[i - 1];
  }
  const T& operator()(int i) const {
    check_index(i, N);
    return v[i - 1];
  }
  T* data() { return v; }
  const T* data() const { return v; }
  View1<T> view() { return View1<T>(v, N); }
  View1<const T> view() const { return View1<const T>(v, N); }
  static constexpr int size = N;
};

// Fixed-capacity (N1, N2) column-major storage.
template <class T, int N1, int N2>
struct Array2 {
  T v[static_cast<std::size_t>(N1) * N2];
  T& operator()(int i, int j) {
    check_index(i, N1);
    check_index(j, N2);
    return v[(i - 1) + static_cast<std::ptrdiff_t>(N1) * (j - 1)];
  }
  const T& operator()(int i, int j) const {
    check_index(i, N1);
    check_index(j, N2);
    return v[(i - 1) + static_cast<std::ptrdiff_t>(N1) * (j - 1)];
  }
  T* col(int j) {
    check_index(j, N2);
    return v + static_cast<std::ptrdiff_t>(N1) * (j - 1);
  }
  const T* col(int j) const {
    check_index(j, N2);
    return v + static_cast<std::ptrdiff_t>(N1) * (j - 1);
  }
  T* data() { return v; }
  const T* data() const { return v; }
  View2<T> view() { return View2<T>(v, N1, N2); }
  View2<const T> view() const { return View2<const T>(v, N1, N2); }
};

// Fixed-capacity (N1, N2, N3) column-major storage.
template <class T, int N1, int N2, int N3>
struct Array3 {
  T v[static_cast<std::size_t>(N1) * N2 * N3];
  T& operator()(int i, int j, int k) { return view()(i, j, k); }
  const T& operator()(int i, int j, int k) const { return view()(i, j, k); }
  T* slice(int k) { return view().slice(k); }
  const T* slice(int k) const { return view().slice(k); }
  T* data() { return v; }
  const T* data() const { return v; }
  View3<T> view() { return View3<T>(v, N1, N2, N3); }
  View3<const T> view() const { return View3<const T>(v, N1, N2, N3); }
};

// 3 x 3 single-precision matrix stored flat, column-major: m(i, j) = m[(i-1) + 3(j-1)].
inline View2<float> mat3(float* m) { return View2<float>(m, 3, 3); }
inline View2<const float> mat3(const float* m) { return View2<const float>(m, 3, 3); }

}  // namespace scannav

#endif  // SCANNAV_ARRAY_H
