// shore_open: opens the binned shoreline database (GSHHG as GMT ships it,
// netCDF) and reads its bin and segment tables.
//
// Given:    path  const char*     the database file (binned_GSHHS_f.nc or
//                                 _h.nc)
// Returned: db    ShoreDatabase   bins (nx x ny, bin_deg), each bin's first
//                                 segment, segment count and corner levels;
//                                 each segment's packed count, level, entry
//                                 and exit sides and first point; an empty
//                                 raster table (cells per side: 512 a
//                                 degree)
//           why   std::string     the failure, naming the file
//           bool                  false when the file is missing or not a
//                                 binned shoreline database
//
// Notes:
// 1. Layout (GSHHG 2.x binned files): bins of Bin_size_in_minutes, bin b
//    at row b / nx from the north, column b % nx from Greenwich; its
//    corner levels packed 3 bits each (SW, SE, NE, NW from bit 9 down);
//    segment info: points << 9 | level << 6 | entry << 3 | exit, sides
//    0 S, 1 E, 2 N, 3 W, 4 none (a closed polygon inside the bin); points
//    as unsigned 16-bit offsets from the bin's SW corner in 1/65535 of the
//    bin side. The points are read bin by bin when a bin's raster is made.
// 2. Checked before use: the counts agree with each other (nx * ny bins,
//    a bin's segments within the segment table), so that no later read
//    can index outside the tables.
//
// References: P. Wessel, W. H. F. Smith, A global, self-consistent,
//   hierarchical, high-resolution shoreline database, J. Geophys. Res.
//   101(B4), 8741-8743, 1996; GSHHG 2.3 distribution notes.
//
// Called: nc_open, nc_inq_varid, nc_get_var1_int, nc_get_var_int,
//         nc_get_var_short, nc_strerror.
#include <netcdf.h>

#include <string>

#include "src/assess/assess.h"

namespace scannav {

namespace {

constexpr int kCellsPerDegree = 512;  // raster cells a degree: 217 m of latitude

bool scalar(int ncid, const char* name, int32_t& v) {
  int id = -1;
  int value = 0;
  if (nc_inq_varid(ncid, name, &id) != NC_NOERR) return false;
  const size_t at[1] = {0};
  if (nc_get_var1_int(ncid, id, at, &value) != NC_NOERR) return false;
  v = value;
  return true;
}

template <class T>
bool table(int ncid, const char* name, size_t n, std::vector<T>& v) {
  int id = -1;
  if (nc_inq_varid(ncid, name, &id) != NC_NOERR) return false;
  int ndims = 0;
  int dim = -1;
  size_t len = 0;
  if (nc_inq_varndims(ncid, id, &ndims) != NC_NOERR || ndims != 1) return false;
  if (nc_inq_vardimid(ncid, id, &dim) != NC_NOERR || nc_inq_dimlen(ncid, dim, &len) != NC_NOERR || len < n)
    return false;
  v.resize(n);
  if (n == 0) return true;
  const size_t start[1] = {0}, count[1] = {n};
  if constexpr (sizeof(T) == 2)
    return nc_get_vara_short(ncid, id, start, count, v.data()) == NC_NOERR;
  else
    return nc_get_vara_int(ncid, id, start, count, v.data()) == NC_NOERR;
}

}  // namespace

ShoreDatabase::~ShoreDatabase() {
  if (ncid >= 0) nc_close(ncid);
}

bool shore_open(const char* path, ShoreDatabase& db, std::string& why) {
  const std::string name = path != nullptr ? path : "";
  if (db.ncid >= 0) nc_close(db.ncid);
  db.ncid = -1;
  const int st = nc_open(name.c_str(), NC_NOWRITE, &db.ncid);
  if (st != NC_NOERR) {
    db.ncid = -1;
    why = "shoreline database " + name + ": " + nc_strerror(st);
    return false;
  }
  const auto bad = [&](const char* what) {
    why = "shoreline database " + name + ": not a binned shoreline file (" + what + ")";
    return false;
  };
  int32_t minutes = 0, nbins = 0, nseg = 0, npts = 0;
  if (!scalar(db.ncid, "Bin_size_in_minutes", minutes) || !scalar(db.ncid, "N_bins_in_360_longitude_range", db.nx) ||
      !scalar(db.ncid, "N_bins_in_180_degree_latitude_range", db.ny) || !scalar(db.ncid, "N_bins_in_file", nbins) ||
      !scalar(db.ncid, "N_segments_in_file", nseg) || !scalar(db.ncid, "N_points_in_file", npts))
    return bad("counts");
  if (!(minutes > 0 && 360 * 60 % minutes == 0 && db.nx == 360 * 60 / minutes && db.ny == 180 * 60 / minutes &&
        nbins == db.nx * db.ny && nseg >= 0 && npts >= 0))
    return bad("bins");
  if (nc_inq_varid(db.ncid, "Relative_longitude_from_SW_corner_of_bin", &db.var_dx) != NC_NOERR ||
      nc_inq_varid(db.ncid, "Relative_latitude_from_SW_corner_of_bin", &db.var_dy) != NC_NOERR)
    return bad("points");
  const auto bins = static_cast<size_t>(nbins), segs = static_cast<size_t>(nseg);
  if (!table(db.ncid, "Id_of_first_segment_in_a_bin", bins, db.bin_first_seg) ||
      !table(db.ncid, "N_segments_in_a_bin", bins, db.bin_nseg) ||
      !table(db.ncid, "Embedded_node_levels_in_a_bin", bins, db.bin_levels) ||
      !table(db.ncid, "Embedded_npts_levels_exit_entry_for_a_segment", segs, db.seg_info) ||
      !table(db.ncid, "Id_of_first_point_in_a_segment", segs, db.seg_first_point))
    return bad("tables");
  for (size_t b = 0; b < bins; ++b)
    if (db.bin_nseg[b] < 0 || db.bin_first_seg[b] < 0 || db.bin_first_seg[b] + db.bin_nseg[b] > nseg)
      return bad("segments of a bin");
  for (size_t s = 0; s < segs; ++s)
    if (db.seg_info[s] < 0 || db.seg_first_point[s] < 0 ||
        static_cast<int64_t>(db.seg_first_point[s]) + (db.seg_info[s] >> 9) > npts)
      return bad("points of a segment");
  db.bin_deg = minutes / 60.0;
  db.cells = kCellsPerDegree * minutes / 60;
  db.raster_of_bin.assign(bins, -1);
  db.rasters.clear();
  db.nrasters = 0;
  return true;
}

}  // namespace scannav
