// navsim's own reading of the binned shoreline database (GSHHG netCDF as
// GMT ships it): land or water at a point, for the images it renders at
// the true lines of sight. Independent of the library's reader: the land
// of a point is found from the bin's north-west corner, east along the
// bin's north edge and then south down the point's column (the library
// goes from the south-west corner, north and east), on rasters of 600
// cells a degree (the library: 512).
#ifndef NAVSIM_SHORELINE_H
#define NAVSIM_SHORELINE_H

#include <cstdint>
#include <string>
#include <vector>

namespace navsim {

class Shoreline {
 public:
  // Opens the database; throws std::runtime_error naming the file when it
  // is missing or not a binned shoreline file.
  explicit Shoreline(const std::string& path);
  ~Shoreline();
  Shoreline(const Shoreline&) = delete;
  Shoreline& operator=(const Shoreline&) = delete;

  // True where (lat, lon), degrees, is land (odd level: land, island in
  // a lake).
  bool land(double lat, double lon);

 private:
  const std::vector<bool>& raster(int b);

  int nc_ = -1, dx_ = -1, dy_ = -1;
  int nx_ = 0, ny_ = 0, cells_ = 0;
  double bin_ = 0.0;
  std::vector<int> first_seg_, seg_info_, first_point_;
  std::vector<short> nseg_, levels_;
  std::vector<std::vector<bool>> rasters_;
};

}  // namespace navsim

#endif  // NAVSIM_SHORELINE_H
