// shore_bin_raster: the land raster of one bin of the shoreline database,
// made on first use and kept in the database object.
//
// Given and returned:
//           db   ShoreDatabase  its raster table (the raster of b added)
// Given:    b    int32_t        the bin, 0 .. nx ny - 1
// Returned: const uint64_t*     cells x cells bits, row r (from the south)
//                               and column c (from the west) at bit
//                               r cells + c: 1 where the cell's centre is
//                               land; null when the bin's points cannot be
//                               read (why set)
//
// Notes:
// 1. Method: the level of a point is that of the bin's SW corner changed
//    by one at every shoreline crossed on a path from the corner: north
//    along the bin's west edge, then east along the point's row. Levels
//    alternate land and water (0 sea, 1 land, 2 lake, 3 island in a lake,
//    4 pond), so the parity of the corner level plus the crossings tells
//    land (odd) from water. Crossings of the west edge are the segments'
//    ends on side W below the row; crossings of the row, the segments'
//    edges that span it (half open in y, so a vertex on the row counts
//    once), west of the cell's centre. Closed polygons inside the bin
//    (entry side 4) are closed by an edge from their last point to their
//    first. Row and cell centres fall between the integer point offsets,
//    so no vertex lies on a row.
// 2. Antarctica: the ice front is used (the node levels of
//    Embedded_node_levels_in_a_bin); segments of level 6 and above (the
//    grounding line) are skipped.
// 3. Accuracy: a cell's value is exact at its centre; a point is given the
//    value of the cell it falls in, so the shoreline is placed within half
//    a cell (109 m of latitude for 512 cells a degree) with no bias.
// 4. The table keeps at most kMaxRasterBytes of rasters (32 kB each for
//    the 1-degree bins of the full-resolution file, 128 kB for the 2-degree
//    bins of the high-resolution one); when it is full it is emptied and
//    filled again.
//
// Called: nc_get_vara_short, std::sort.
#include <netcdf.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "src/assess/assess.h"

namespace scannav {

namespace {

constexpr size_t kMaxRasterBytes = size_t{128} << 20;  // 128 MB
constexpr double kOffsets = 65535.0;   // point offsets across a bin side
constexpr int kSideWest = 3;
constexpr int kSideNone = 4;
constexpr int kFirstSkippedLevel = 6;  // the grounding line of Antarctica

int seg_points(int32_t info) { return info >> 9; }
int seg_level(int32_t info) { return (info >> 6) & 7; }
int seg_entry(int32_t info) { return (info >> 3) & 7; }
int seg_exit(int32_t info) { return info & 7; }

// Reads segment s's points into db.px, db.py; false on a read error.
bool read_points(ShoreDatabase& db, int32_t s, std::string& why) {
  const size_t n = static_cast<size_t>(seg_points(db.seg_info[s]));
  db.px.resize(n);
  db.py.resize(n);
  if (n == 0) return true;
  const size_t start[1] = {static_cast<size_t>(db.seg_first_point[s])}, count[1] = {n};
  if (nc_get_vara_short(db.ncid, db.var_dx, start, count, reinterpret_cast<short*>(db.px.data())) != NC_NOERR ||
      nc_get_vara_short(db.ncid, db.var_dy, start, count, reinterpret_cast<short*>(db.py.data())) != NC_NOERR) {
    why = "shoreline database: the points of segment " + std::to_string(s) + " cannot be read";
    return false;
  }
  return true;
}

// Adds the crossings of the edge (x0, y0)-(x1, y1) with the rows' centres.
void edge_crossings(ShoreDatabase& db, double x0, double y0, double x1, double y1) {
  if (y0 == y1) return;
  const double lo = std::min(y0, y1), hi = std::max(y0, y1);
  const double step = kOffsets / db.cells;
  // Rows r with lo <= (r + 0.5) step < hi.
  int32_t r = std::max(0, static_cast<int32_t>(std::ceil(lo / step - 0.5)));
  for (; r < db.cells; ++r) {
    const double y = (r + 0.5) * step;
    if (y >= hi) break;
    if (y < lo) continue;
    db.crossings.emplace_back(r, x0 + (y - y0) * (x1 - x0) / (y1 - y0));
  }
}

// The crossings and west-edge ends of every segment of bin b kept.
bool collect(ShoreDatabase& db, int32_t b, std::string& why) {
  db.crossings.clear();
  db.west.clear();
  for (int32_t i = 0; i < db.bin_nseg[b]; ++i) {
    const int32_t s = db.bin_first_seg[b] + i;
    const int32_t info = db.seg_info[s];
    if (seg_level(info) >= kFirstSkippedLevel) continue;
    if (!read_points(db, s, why)) return false;
    const size_t n = db.px.size();
    if (n == 0) continue;
    for (size_t k = 0; k + 1 < n; ++k) edge_crossings(db, db.px[k], db.py[k], db.px[k + 1], db.py[k + 1]);
    if (seg_entry(info) == kSideNone) edge_crossings(db, db.px[n - 1], db.py[n - 1], db.px[0], db.py[0]);
    if (seg_entry(info) == kSideWest) db.west.push_back(db.py[0]);
    if (seg_exit(info) == kSideWest) db.west.push_back(db.py[n - 1]);
  }
  std::sort(db.crossings.begin(), db.crossings.end());
  std::sort(db.west.begin(), db.west.end());
  return true;
}

// Fills the raster from the sorted crossings (note 1).
void fill(const ShoreDatabase& db, int32_t b, uint64_t* bits) {
  const int corner = ((static_cast<uint16_t>(db.bin_levels[b]) >> 9) & 7) & 1;
  const double step = kOffsets / db.cells;
  size_t w = 0, c = 0;
  for (int32_t r = 0; r < db.cells; ++r) {
    const double y = (r + 0.5) * step;
    while (w < db.west.size() && db.west[w] < y) ++w;
    int land = corner ^ static_cast<int>(w & 1);
    for (int32_t k = 0; k < db.cells; ++k) {
      const double x = (k + 0.5) * step;
      while (c < db.crossings.size() && db.crossings[c].first == r && db.crossings[c].second < x) {
        land ^= 1;
        ++c;
      }
      const int64_t bit = static_cast<int64_t>(r) * db.cells + k;
      if (land) bits[bit >> 6] |= uint64_t{1} << (bit & 63);
    }
    while (c < db.crossings.size() && db.crossings[c].first == r) ++c;
  }
}

}  // namespace

const uint64_t* shore_bin_raster(ShoreDatabase& db, int32_t b, std::string& why) {
  const size_t words = (static_cast<size_t>(db.cells) * db.cells + 63) / 64;
  if (db.raster_of_bin[b] >= 0) return db.rasters.data() + words * static_cast<size_t>(db.raster_of_bin[b]);
  if (static_cast<size_t>(db.nrasters + 1) * words * sizeof(uint64_t) > kMaxRasterBytes) {
    std::fill(db.raster_of_bin.begin(), db.raster_of_bin.end(), -1);
    db.nrasters = 0;
  }
  if (!collect(db, b, why)) return nullptr;
  const size_t at = words * static_cast<size_t>(db.nrasters);
  if (db.rasters.size() < at + words) db.rasters.resize(at + words);
  std::fill(db.rasters.begin() + static_cast<std::ptrdiff_t>(at),
            db.rasters.begin() + static_cast<std::ptrdiff_t>(at + words), uint64_t{0});
  fill(db, b, db.rasters.data() + at);
  db.raster_of_bin[b] = db.nrasters++;
  return db.rasters.data() + at;
}

}  // namespace scannav
