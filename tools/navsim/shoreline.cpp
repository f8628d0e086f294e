// navsim's reader of the binned shoreline database (shoreline.h).
//
// Format (GSHHG 2.x binned netCDF): bin b lies in row b / nx from the
// north and column b % nx from Greenwich; Embedded_node_levels_in_a_bin
// packs the corner levels, 3 bits each, SW SE NE NW from bit 9 down; each
// segment packs points << 9 | level << 6 | entry side << 3 | exit side,
// sides 0 S, 1 E, 2 N, 3 W, 4 none (closed inside the bin); points are
// unsigned offsets from the SW corner in 1/65535 of the bin side. Levels
// 6 and 7 (Antarctica's grounding line) are left out: the ice front is the
// coast.
#include "tools/navsim/shoreline.h"

#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace navsim {

namespace {

constexpr int kCellsPerDegree = 600;
constexpr double kSpan = 65535.0;
constexpr int kNorth = 2, kInside = 4;

int var(int nc, const char* name, const std::string& path) {
  int id = -1;
  if (nc_inq_varid(nc, name, &id) != NC_NOERR) throw std::runtime_error(path + ": no variable " + name);
  return id;
}

int scalar(int nc, const char* name, const std::string& path) {
  int v = 0;
  const size_t at[1] = {0};
  if (nc_get_var1_int(nc, var(nc, name, path), at, &v) != NC_NOERR) throw std::runtime_error(path + ": " + name);
  return v;
}

template <class T>
std::vector<T> whole(int nc, const char* name, size_t n, const std::string& path) {
  std::vector<T> v(n);
  const size_t start[1] = {0}, count[1] = {n};
  int st;
  if constexpr (sizeof(T) == 2)
    st = nc_get_vara_short(nc, var(nc, name, path), start, count, v.data());
  else
    st = nc_get_vara_int(nc, var(nc, name, path), start, count, v.data());
  if (st != NC_NOERR) throw std::runtime_error(path + ": cannot read " + name);
  return v;
}

}  // namespace

Shoreline::Shoreline(const std::string& path) {
  if (nc_open(path.c_str(), NC_NOWRITE, &nc_) != NC_NOERR) {
    nc_ = -1;
    throw std::runtime_error("shoreline database " + path + " cannot be opened");
  }
  const int minutes = scalar(nc_, "Bin_size_in_minutes", path);
  nx_ = scalar(nc_, "N_bins_in_360_longitude_range", path);
  ny_ = scalar(nc_, "N_bins_in_180_degree_latitude_range", path);
  const int nbins = scalar(nc_, "N_bins_in_file", path), nseg = scalar(nc_, "N_segments_in_file", path);
  if (minutes <= 0 || nbins != nx_ * ny_ || nx_ * minutes != 360 * 60 || nseg < 0)
    throw std::runtime_error(path + ": not a binned shoreline file");
  bin_ = minutes / 60.0;
  cells_ = static_cast<int>(std::lround(kCellsPerDegree * bin_));
  first_seg_ = whole<int>(nc_, "Id_of_first_segment_in_a_bin", static_cast<size_t>(nbins), path);
  nseg_ = whole<short>(nc_, "N_segments_in_a_bin", static_cast<size_t>(nbins), path);
  levels_ = whole<short>(nc_, "Embedded_node_levels_in_a_bin", static_cast<size_t>(nbins), path);
  seg_info_ = whole<int>(nc_, "Embedded_npts_levels_exit_entry_for_a_segment", static_cast<size_t>(nseg), path);
  first_point_ = whole<int>(nc_, "Id_of_first_point_in_a_segment", static_cast<size_t>(nseg), path);
  dx_ = var(nc_, "Relative_longitude_from_SW_corner_of_bin", path);
  dy_ = var(nc_, "Relative_latitude_from_SW_corner_of_bin", path);
  rasters_.resize(static_cast<size_t>(nbins));
}

Shoreline::~Shoreline() {
  if (nc_ >= 0) nc_close(nc_);
}

// Column-wise raster of bin b: cell (column c, row r from the north) at
// [c * cells + r], 1 for land at the cell's centre.
const std::vector<bool>& Shoreline::raster(int b) {
  std::vector<bool>& out = rasters_[static_cast<size_t>(b)];
  if (!out.empty()) return out;
  const int nw = static_cast<uint16_t>(levels_[static_cast<size_t>(b)]) & 7;  // north-west corner
  const double step = kSpan / cells_;
  std::vector<std::vector<double>> down(static_cast<size_t>(cells_));  // per column: crossings' y
  std::vector<double> north_ends;                                     // x of the ends on the north edge
  for (int i = 0; i < nseg_[static_cast<size_t>(b)]; ++i) {
    const auto s = static_cast<size_t>(first_seg_[static_cast<size_t>(b)] + i);
    const int info = seg_info_[s], n = info >> 9, level = (info >> 6) & 7, entry = (info >> 3) & 7, exit = info & 7;
    if (level >= 6 || n <= 0) continue;
    std::vector<short> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    const size_t start[1] = {static_cast<size_t>(first_point_[s])}, count[1] = {static_cast<size_t>(n)};
    if (nc_get_vara_short(nc_, dx_, start, count, x.data()) != NC_NOERR ||
        nc_get_vara_short(nc_, dy_, start, count, y.data()) != NC_NOERR)
      throw std::runtime_error("shoreline database: points of a segment cannot be read");
    const auto X = [&](int k) { return static_cast<double>(static_cast<uint16_t>(x[static_cast<size_t>(k)])); };
    const auto Y = [&](int k) { return static_cast<double>(static_cast<uint16_t>(y[static_cast<size_t>(k)])); };
    if (entry == kNorth) north_ends.push_back(X(0));
    if (exit == kNorth) north_ends.push_back(X(n - 1));
    const int edges = entry == kInside ? n : n - 1;
    for (int k = 0; k < edges; ++k) {
      const int k2 = (k + 1) % n;
      const double x0 = X(k), x1 = X(k2), y0 = Y(k), y1 = Y(k2);
      if (x0 == x1) continue;
      // Columns whose centre x lies in [min, max): crossing at that x.
      const double lo = std::min(x0, x1), hi = std::max(x0, x1);
      for (int c = std::max(0, static_cast<int>(lo / step - 0.5) - 1); c < cells_; ++c) {
        const double xc = (c + 0.5) * step;
        if (xc >= hi) break;
        if (xc < lo) continue;
        down[static_cast<size_t>(c)].push_back(y0 + (xc - x0) * (y1 - y0) / (x1 - x0));
      }
    }
  }
  out.assign(static_cast<size_t>(cells_) * static_cast<size_t>(cells_), false);
  for (int c = 0; c < cells_; ++c) {
    const double xc = (c + 0.5) * step;
    int level = nw;
    for (double e : north_ends) level += e < xc;
    std::vector<double>& ys = down[static_cast<size_t>(c)];
    std::sort(ys.begin(), ys.end(), std::greater<double>());
    size_t j = 0;
    for (int r = 0; r < cells_; ++r) {  // from the north
      const double yc = kSpan - (r + 0.5) * step;
      while (j < ys.size() && ys[j] > yc) {
        ++level;
        ++j;
      }
      out[static_cast<size_t>(c) * static_cast<size_t>(cells_) + static_cast<size_t>(r)] = (level & 1) != 0;
    }
  }
  return out;
}

bool Shoreline::land(double lat, double lon) {
  double e = std::fmod(lon, 360.0);
  if (e < 0) e += 360.0;
  const int row = std::clamp(static_cast<int>((90.0 - lat) / bin_), 0, ny_ - 1);
  const int col = std::clamp(static_cast<int>(e / bin_), 0, nx_ - 1);
  const int b = row * nx_ + col;
  if (nseg_[static_cast<size_t>(b)] == 0) return (static_cast<uint16_t>(levels_[static_cast<size_t>(b)]) & 7) & 1;
  const double north = 90.0 - row * bin_, west = col * bin_;
  const int r = std::clamp(static_cast<int>((north - lat) / bin_ * cells_), 0, cells_ - 1);
  const int c = std::clamp(static_cast<int>((e - west) / bin_ * cells_), 0, cells_ - 1);
  return raster(b)[static_cast<size_t>(c) * static_cast<size_t>(cells_) + static_cast<size_t>(r)];
}

}  // namespace navsim
