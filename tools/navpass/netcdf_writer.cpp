// write_netcdf: the pass as a CF-1.8 netCDF-4 file (netcdf_writer.h,
// docs/navpass-output.md). Every variable is compressed (zlib level 4 with
// the shuffle filter); per-line variables have the dimension y (the pass's
// scan lines in time order), per-pixel ones (y, x).
// References: CF Conventions 1.8 (flags 3.5, time 4.4, coordinates 5.2);
//   NetCDF Users Guide, netCDF-4 data model (groups, 64-bit integers).
// Called: nc_create_mem, nc_def_*, nc_put_*, nc_close_memio (netCDF-C),
//   AtomicFile
#include "tools/navpass/netcdf_writer.h"

#include <netcdf.h>
#include <netcdf_mem.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "tools/navpass/atomic_file.h"
#include "tools/navpass/flag_definitions.h"
#include "tools/navpass/pass_times.h"

namespace navpass {

namespace {

// The level nc_def_var_deflate receives for each variable made by Nc::var; zlib accepts 0 to 9,
// and a higher level trades time for size.
constexpr int kDeflateLevel = 4;
// 1 << 20 is 1048576 bytes. It is only the starting size given to nc_create_mem and sets no limit
// on the pass.
constexpr size_t kInitialBytes = 1 << 20;  // first size of the file in memory; it grows as needed
// Kept as a named object because nc_def_var_fill takes the fill value by address.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A netCDF file being defined and written; the first failing call is kept
// and every later call is skipped.
class Nc {
 public:
  // Status of the first failing call, NC_NOERR until then. Once set it is never replaced, so the
  // message at the end names the cause and not a consequence of it.
  int status = NC_NOERR;
  // Name of the netCDF function that set status; empty while ok() holds.
  std::string what;

  bool ok() const { return status == NC_NOERR; }
  // The netCDF call is evaluated as the argument s, before check is entered. After a failure the
  // calls therefore still run, and only their results are ignored. The return value describes the
  // whole sequence: it is false for a successful call too if an earlier one failed.
  bool check(int s, const char* call) {
    if (ok() && s != NC_NOERR) {
      status = s;
      what = call;
    }
    return ok();
  }

  // Creates a child group and returns its id. On failure the id stays -1; calls that then use it
  // fail in turn, but the status already kept is the one reported. dim and var hand back their ids
  // in the same way.
  int group(int parent, const char* name) {
    int id = -1;
    check(nc_def_grp(parent, name, &id), "nc_def_grp");
    return id;
  }
  // Defines a dimension of fixed length in grp. A length of 0 has the value of NC_UNLIMITED, so
  // netCDF makes that dimension unlimited, with no entries yet.
  int dim(int grp, const char* name, size_t len) {
    int id = -1;
    check(nc_def_dim(grp, name, len, &id), "nc_def_dim");
    return id;
  }
  // A compressed variable with its long name and units ("" for none).
  int var(int grp, const char* name, nc_type type, std::initializer_list<int> dims, const char* long_name,
          const char* units) {
    int id = -1;
    const std::vector<int> d(dims);
    // Without a good definition there is no variable to compress or describe, so the attributes
    // are left out and the id is returned as it stands.
    if (!check(nc_def_var(grp, name, type, static_cast<int>(d.size()), d.data(), &id), "nc_def_var")) return id;
    // The two 1s switch on the shuffle filter and the compression. The filter setting has to come
    // before any data of the variable is written, which is why it is made here with the
    // definition.
    check(nc_def_var_deflate(grp, id, 1, 1, kDeflateLevel), "nc_def_var_deflate");
    text(grp, id, "long_name", long_name);
    // Omitting the attribute for an empty string keeps flag words and other variables without a
    // unit from carrying an empty units text.
    if (units[0] != '\0') text(grp, id, "units", units);
    return id;
  }
  // The length is passed separately, so the terminating NUL is not stored in the file. With
  // NC_GLOBAL as var the attribute belongs to the group grp itself, which is how the root and the
  // orbit group get theirs.
  void text(int grp, int var, const char* name, const std::string& value) {
    check(nc_put_att_text(grp, var, name, value.size(), value.c_str()), "nc_put_att_text");
  }
  void number(int grp, int var, const char* name, double value) {
    check(nc_put_att_double(grp, var, name, NC_DOUBLE, 1, &value), "nc_put_att_double");
  }
  void integer(int grp, int var, const char* name, int value) {
    check(nc_put_att_int(grp, var, name, NC_INT, 1, &value), "nc_put_att_int");
  }
  // _FillValue NaN of a double variable.
  void fill_nan(int grp, int var) { check(nc_def_var_fill(grp, var, NC_FILL, &kNaN), "nc_def_var_fill"); }
};

// The per-line words of the pass, gathered from its scenes.
struct Lines {
  std::vector<float> pos, nadir, sun, sensor, coef;  // 3, 3, 3, 9 (row, column), 6 per line
  std::array<std::vector<float>, 3> angles;          // yaw, roll, pitch
  std::array<std::vector<float>, 3> sigma;           // their smoothed 1-sigma (NaN: none)
  std::array<std::vector<int32_t>, 8> flags;         // kFlagWords order
  std::vector<float> tilt;
  std::vector<uint8_t> quality;
  std::vector<int32_t> scene;
  // Microseconds after PassInfo::start_us. The type is long long and not int64_t because
  // nc_put_var_longlong takes exactly that type, while int64_t is plain long on some platforms.
  std::vector<long long> time_us;
};

// Walks the scenes in their stored order and appends one entry per block to each vector, so all of
// them cover the same lines. The length of scene is later taken as the number of lines, the length
// of y. A scene without blocks adds nothing but still uses up its scene number.
Lines gather(const PassResult& r, const PassInfo& info) {
  Lines L;
  for (size_t s = 0; s < r.scenes.size(); ++s) {
    const Scene& sc = r.scenes[s];
    const size_t first = static_cast<size_t>(sc.first_frame - 1) * static_cast<size_t>(r.lines_per_frame);
    for (size_t l = 0; l < sc.blocks.size(); ++l) {
      const navblk& b = sc.blocks[l];
      L.pos.insert(L.pos.end(), b.orb_pos, b.orb_pos + 3);
      L.nadir.insert(L.nadir.end(), b.nadir, b.nadir + 3);
      L.sun.insert(L.sun.end(), b.sun_unit, b.sun_unit + 3);
      // sensor_mat is stored column by column: element (i, j) at [i + 3 j];
      // the file holds it row by row, (y, row, column).
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) L.sensor.push_back(b.sensor_mat[i + 3 * j]);
      L.coef.insert(L.coef.end(), b.ell_coef, b.ell_coef + 6);
      for (int a = 0; a < 3; ++a) L.angles[static_cast<size_t>(a)].push_back(b.att_ang[a]);
      for (size_t a = 0; a < 3; ++a)
        L.sigma[a].push_back(3 * l + a < sc.sigma.size() ? sc.sigma[3 * l + a] : std::numeric_limits<float>::quiet_NaN());
      for (size_t k = 0; k < kFlagWords.size(); ++k) L.flags[k].push_back(b.*kFlagWords[k].member);
      L.tilt.push_back(sc.tilt.tilt[l]);
      L.quality.push_back(quality_bits(b));
      // Numbered from 1 by position in r.scenes. Element scene - 1 of the descending-node
      // attributes belongs to the line's scene.
      L.scene.push_back(static_cast<int32_t>(s + 1));
      const size_t p = first + l;
      // Pass lines beyond the end of line_us take its last time, so time_us still gets one value a
      // line. This needs line_us to hold at least one time.
      L.time_us.push_back(p < info.line_us.size() ? info.line_us[p] : info.line_us.back());
    }
  }
  return L;
}

std::string iso(int64_t us) { return utc_text(us, "%Y-%m-%dT%H:%M:%S", 6) + "Z"; }

// The descending node of every scene: longitude (degrees east), time (ms
// of the scene's reference day) and whether the library extrapolated the
// orbit to it (-1 before the scene's first line, 1 after its last, 0 not).
void node_attributes(Nc& nc, int root, const PassResult& r) {
  std::vector<double> lon;
  std::vector<int> ms, outside;
  for (const Scene& s : r.scenes) {
    lon.push_back(static_cast<double>(s.xlon_node));
    ms.push_back(s.tnode_ms);
    outside.push_back(node_outside_scene(s));
  }
  // A pass without scenes has no values to store, so the node attributes and their comment are
  // left out together.
  if (r.scenes.empty()) return;
  nc.check(nc_put_att_double(root, NC_GLOBAL, "descending_node_longitude", NC_DOUBLE, lon.size(), lon.data()),
           "nc_put_att_double");
  nc.check(nc_put_att_int(root, NC_GLOBAL, "descending_node_time_ms", NC_INT, ms.size(), ms.data()),
           "nc_put_att_int");
  nc.check(nc_put_att_int(root, NC_GLOBAL, "descending_node_extrapolated", NC_INT, outside.size(), outside.data()),
           "nc_put_att_int");
  nc.text(root, NC_GLOBAL, "descending_node_comment",
          "per scene: longitude degrees east, time ms of the scene's reference day; extrapolated -1: the node "
          "lies before the scene's first line (the pass starts after its node), 1: after its last line, 0: within");
}

// Start and end are each written under two names, as are platform and sensor, for readers that
// look for either one; each pair must be given the same value.
void global_attributes(Nc& nc, int root, const PassResult& r, const PassInfo& info, int64_t end_us) {
  nc.text(root, NC_GLOBAL, "Conventions", "CF-1.8");
  nc.text(root, NC_GLOBAL, "title", "Navigation of a pass of the scanning radiometer");
  nc.text(root, NC_GLOBAL, "source", "navpass, scannav " + info.library_version);
  nc.text(root, NC_GLOBAL, "platform_name", info.platform);
  nc.text(root, NC_GLOBAL, "platform", info.platform);
  nc.text(root, NC_GLOBAL, "sensor", info.sensor);
  nc.text(root, NC_GLOBAL, "instrument", info.sensor);
  nc.text(root, NC_GLOBAL, "start_time", iso(info.start_us));
  nc.text(root, NC_GLOBAL, "end_time", iso(end_us));
  nc.text(root, NC_GLOBAL, "time_coverage_start", iso(info.start_us));
  nc.text(root, NC_GLOBAL, "time_coverage_end", iso(end_us));
  // A negative number means unknown. The attribute is then absent, so a reader never sees -1 as an
  // orbit number.
  if (info.orbit_number >= 0) nc.integer(root, NC_GLOBAL, "orbit_number", info.orbit_number);
  nc.text(root, NC_GLOBAL, "scannav_version", info.library_version);
  // Joins the pairs as "file: path; file: path". The separator goes in before every pair but the
  // first, so an empty list gives an empty text.
  std::string files;
  for (const auto& [file, path] : info.parameter_files) {
    if (!files.empty()) files += "; ";
    files += file;
    files += ": ";
    files += path;
  }
  nc.text(root, NC_GLOBAL, "parameter_files", files);
  nc.integer(root, NC_GLOBAL, "lines_per_frame", r.lines_per_frame);
  nc.integer(root, NC_GLOBAL, "scenes", static_cast<int>(r.scenes.size()));
  node_attributes(nc, root, r);
  // The names in assessment become attribute names as they are. Writing an attribute again
  // replaces it, so a name used earlier in the root group, or twice in the list, would keep only
  // the last value.
  for (const auto& [name, value] : info.assessment) nc.number(root, NC_GLOBAL, name.c_str(), value);
}

// flag_masks, flag_meanings of navigation_quality from the flag-word table.
void quality_attributes(Nc& nc, int grp, int var) {
  unsigned char masks[kFlagWords.size()];
  // Flag word k gets the bit 1 << k: word 0 has mask 1, word 3 has 8 and word 7 has 128. A byte
  // has room for eight words; a ninth would need a wider variable and mask type.
  for (size_t k = 0; k < kFlagWords.size(); ++k) masks[k] = static_cast<unsigned char>(1u << k);
  nc.check(nc_put_att_ubyte(grp, var, "flag_masks", NC_UBYTE, kFlagWords.size(), masks), "nc_put_att_ubyte");
  nc.text(grp, var, "flag_meanings", flag_meanings());
  std::string words;
  for (const FlagWord& f : kFlagWords) {
    if (!words.empty()) words += ' ';
    words += f.field;
  }
  nc.text(grp, var, "flag_words", words);
  nc.text(grp, var, "comment",
          "bit k is set when flag word k of the navigation block (navigation/flag_nav ... flag_qual, in this "
          "order) is not 0");
}

// flag_masks, flag_meanings of pixel_quality from the pixel-flag table.
void pixel_quality_attributes(Nc& nc, int grp, int var) {
  const std::vector<uint8_t> masks = pixel_flag_masks();
  nc.check(nc_put_att_ubyte(grp, var, "flag_masks", NC_UBYTE, masks.size(), masks.data()), "nc_put_att_ubyte");
  nc.text(grp, var, "flag_meanings", pixel_flag_meanings());
}

// The CF grid mapping of the geodetic coordinates: the library's ellipsoid
// (CF Conventions 1.8, section 5.6 and appendix F, latitude_longitude).
constexpr const char* kGridMapping = "crs";
// CF gives the semi-major axis in metres, while the library's ellipsoid is in kilometres.
constexpr double kMetresPerKm = 1000.0;

// The grid mapping is a scalar variable, with no dimensions, and serves only to carry attributes;
// no value is written to it. It is defined through nc_def_var directly because Nc::var would ask
// for compression, which has no use for a single value.
void define_crs(Nc& nc, int root) {
  int id = -1;
  if (!nc.check(nc_def_var(root, kGridMapping, NC_INT, 0, nullptr, &id), "nc_def_var")) return;
  const scannav::vocabulary::Ellipsoid& e = scannav::vocabulary::kEllipsoid;
  nc.text(root, id, "grid_mapping_name", "latitude_longitude");
  nc.number(root, id, "semi_major_axis", e.semi_major_axis_km * kMetresPerKm);
  nc.number(root, id, "inverse_flattening", e.inverse_flattening);
  nc.number(root, id, "longitude_of_prime_meridian", 0.0);
  nc.text(root, id, "long_name", "the library's earth ellipsoid (flattening 1/298.257, not WGS 84's)");
}

// The ellipsoid in words, for the comments of latitude and longitude.
std::string ellipsoid_text() {
  char text[96];
  std::snprintf(text, sizeof text, "the ellipsoid (a %.3f km, f 1/%.3f; variable crs)",
                scannav::vocabulary::kEllipsoid.semi_major_axis_km, scannav::vocabulary::kEllipsoid.inverse_flattening);
  return text;
}

struct RootIds {
  int time = -1, quality = -1;
};

// Defines the root variables that exist with or without pixels. crs is among them, so it is in the
// file even when no pixel variable refers to it.
RootIds define_root(Nc& nc, int root, int y, const PassInfo& info) {
  RootIds id;
  // The units name start_us as the origin, so the stored values are the offsets of line_us
  // unchanged. Another origin here would shift every time unless the values were changed with it.
  id.time = nc.var(root, "scan_time", NC_INT64, {y}, "time of the scan line",
                   ("microseconds since " + utc_text(info.start_us, "%Y-%m-%d %H:%M:%S", 6)).c_str());
  nc.text(root, id.time, "standard_name", "time");
  nc.text(root, id.time, "calendar", "standard");
  nc.text(root, id.time, "comment", "from the frame time tags at the nominal line spacing (UTC)");
  id.quality = nc.var(root, "navigation_quality", NC_UBYTE, {y}, "navigation quality flags of the scan line", "");
  nc.text(root, id.quality, "coordinates", "scan_time");
  quality_attributes(nc, root, id.quality);
  define_crs(nc, root);
  return id;
}

struct PixelIds {
  int scan = -1, lat = -1, lon = -1, sat_zen = -1, sat_azi = -1, sun_zen = -1, sun_azi = -1, flags = -1;
};

// Called only when there is a pixel grid; otherwise the ids stay -1 and the file has no x
// dimension.
PixelIds define_pixels(Nc& nc, int root, int y, int x, bool geoid) {
  PixelIds id;
  // The surface the rays met: global, and on the coordinates themselves.
  const char* surface = geoid ? "geoid" : "ellipsoid";
  // On the geoid the point's height differs, but its latitude and longitude still refer to the
  // ellipsoid, so the geoid text names both surfaces.
  const std::string where = geoid ? "ground point on the geoid (EGM2008 to degree 90, scannav_geoid_height); "
                                    "latitude and longitude geodetic on " + ellipsoid_text()
                                  : "ground point on " + ellipsoid_text();
  nc.text(root, NC_GLOBAL, "geolocation_surface", surface);
  id.scan = nc.var(root, "scan_angle", NC_DOUBLE, {x}, "scan angle of the pixel", "degree");
  // Shared by the six double fields over (y, x). The NaN fill value marks pixels without a ground
  // point as missing for readers, and is set here because it must precede the data.
  const auto field = [&](const char* name, const char* standard, const char* long_name, const char* units) {
    const int v = nc.var(root, name, NC_DOUBLE, {y, x}, long_name, units);
    nc.text(root, v, "standard_name", standard);
    nc.fill_nan(root, v);
    return v;
  };
  id.lon = field("longitude", "longitude", "geodetic longitude of the pixel", "degrees_east");
  id.lat = field("latitude", "latitude", "geodetic latitude of the pixel", "degrees_north");
  for (int v : {id.lon, id.lat}) nc.text(root, v, "comment", where);
  id.sat_zen = field("satellite_zenith_angle", "sensor_zenith_angle", "zenith angle of the spacecraft", "degree");
  id.sat_azi = field("satellite_azimuth_angle", "sensor_azimuth_angle",
                     "azimuth of the spacecraft, clockwise from north", "degree");
  id.sun_zen = field("solar_zenith_angle", "solar_zenith_angle", "zenith angle of the sun", "degree");
  id.sun_azi = field("solar_azimuth_angle", "solar_azimuth_angle", "azimuth of the sun, clockwise from north",
                     "degree");
  id.flags = nc.var(root, "pixel_quality", NC_UBYTE, {y, x}, "geolocation flags of the pixel", "");
  pixel_quality_attributes(nc, root, id.flags);
  // Latitude and longitude are left out of this list because they are the coordinates the others
  // point to.
  for (int v : {id.sat_zen, id.sat_azi, id.sun_zen, id.sun_azi, id.flags}) {
    nc.text(root, v, "coordinates", "latitude longitude");
    nc.text(root, v, "grid_mapping", kGridMapping);
  }
  return id;
}

struct NavIds {
  int pos = -1, nadir = -1, sun = -1, sensor = -1, coef = -1, tilt = -1, scene = -1;
  std::array<int, 3> angles{};
  std::array<int, 3> sigma{};
  std::array<int, 8> flags{};
};

constexpr const char* kAngleName[3] = {"yaw", "roll", "pitch"};
constexpr const char* kAngleStandard[3] = {"platform_yaw", "platform_roll", "platform_pitch"};
constexpr const char* kAttitudeComment =
    "the block's attitude matrix X(yaw) Y(roll) Z(pitch), X = [1 0 0; 0 c s; 0 -s c], Y = [c 0 s; 0 1 0; -s 0 c], "
    "Z = [c -s 0; s c 0; 0 0 1], turns orbital-frame components into body components; orbital axes: 1 toward "
    "the geodetic nadir, 3 along inertial velocity x axis 1 (the orbit normal), 2 = 3 x 1 (against the flight "
    "direction). So the body is turned from the orbital frame by pitch about the starboard axis (positive nose "
    "up), then roll about the flight direction (positive starboard down), then yaw about the nadir axis "
    "(positive nose to starboard)";

// y belongs to the root group; netCDF-4 lets a child group use its parent's dimensions, so the
// lines here are the same as those of scan_time. The dimensions made here are visible only in this
// group and its children, which is why the orbit group defines its own xyz.
NavIds define_navigation(Nc& nc, int grp, int y) {
  NavIds id;
  const int xyz = nc.dim(grp, "xyz", 3), row = nc.dim(grp, "row", 3), col = nc.dim(grp, "column", 3);
  const int ncoef = nc.dim(grp, "coefficient", 6);
  id.pos = nc.var(grp, "spacecraft_position", NC_FLOAT, {y, xyz},
                  "spacecraft position, earth-fixed (frame of the orbit table)", "km");
  id.nadir = nc.var(grp, "nadir", NC_FLOAT, {y, xyz}, "unit vector toward the geodetic nadir, earth-fixed", "1");
  id.sun = nc.var(grp, "sun", NC_FLOAT, {y, xyz}, "unit vector toward the sun, earth-fixed", "1");
  for (int a = 0; a < 3; ++a) {
    id.angles[static_cast<size_t>(a)] =
        nc.var(grp, kAngleName[a], NC_FLOAT, {y}, (std::string(kAngleName[a]) + " of the navigation block").c_str(),
               "degree");
    nc.text(grp, id.angles[static_cast<size_t>(a)], "standard_name", kAngleStandard[a]);
    nc.text(grp, id.angles[static_cast<size_t>(a)], "comment", kAttitudeComment);
    const std::string sigma = std::string(kAngleName[a]) + "_sigma";
    id.sigma[static_cast<size_t>(a)] = nc.var(grp, sigma.c_str(), NC_FLOAT, {y},
                                              ("smoothed 1-sigma uncertainty of " + std::string(kAngleName[a])).c_str(),
                                              "degree");
    nc.text(grp, id.sigma[static_cast<size_t>(a)], "comment",
            "from the attitude smoother (navpass --attitude-estimator smoother); NaN where it did not estimate the "
            "line (the described filter, the spacecraft's attitude, lines without orbit)");
  }
  id.sensor = nc.var(grp, "sensor_matrix", NC_FLOAT, {y, row, col},
                     "sensor orientation matrix: earth-fixed to tilted-sensor components", "1");
  nc.text(grp, id.sensor, "comment", "element [line, i, j] is row i, column j of the block's sensor_mat");
  id.coef = nc.var(grp, "scan_ellipse_coefficients", NC_FLOAT, {y, ncoef}, "scan-path ellipse coefficients c1..c6",
                   "");
  nc.text(grp, id.coef, "comment",
          "the ground point of scan angle a solves (c1 A^2 + c2 A C + c3 C^2) t^2 + (c4 A + c5 C) t + c6 = 0 for "
          "the look direction A row1 + C row3 of sensor_matrix, A = cos a, C = sin a; c4, c5 in km, c6 in km2");
  for (size_t k = 0; k < kFlagWords.size(); ++k) {
    const FlagWord& f = kFlagWords[k];
    id.flags[k] = nc.var(grp, f.field, NC_INT, {y}, f.text, "");
    nc.integer(grp, id.flags[k], "navigation_block_word", f.word);
  }
  // Index 6 is the seventh entry of kFlagWords, the word that gets the tilt-state values.
  // Reordering that table means changing this index too.
  const int tilt_word = id.flags[6];
  const std::vector<int> values = tilt_state_values();
  nc.check(nc_put_att_int(grp, tilt_word, "flag_values", NC_INT, values.size(), values.data()), "nc_put_att_int");
  nc.text(grp, tilt_word, "flag_meanings", tilt_state_meanings());
  id.tilt = nc.var(grp, "tilt", NC_FLOAT, {y}, "tilt angle of the sensor", "degree");
  id.scene = nc.var(grp, "scene", NC_INT, {y}, "scene of the line (zelnav call), from 1", "");
  return id;
}

struct OrbitIds {
  int time = -1, pos = -1, vel = -1;
};

// The table's times count from the start of its own reference day, not from the first scan line,
// so this group has a time variable with its own units. Position and velocity share the entry
// dimension with it.
OrbitIds define_orbit(Nc& nc, int grp, const orbit_table& t, const OrbitFit& fit) {
  OrbitIds id;
  // A negative nvec counts as 0. write_orbit clamps in the same way, and both must agree, because
  // put does not tell netCDF how many values it has.
  const int n = nc.dim(grp, "entry", static_cast<size_t>(t.nvec > 0 ? t.nvec : 0));
  const int xyz = nc.dim(grp, "xyz", 3);
  char since[64];
  // The temporary string lives until the end of the statement, long enough for snprintf to copy
  // it. The seconds of day are given as 0.0 to get the start of the day.
  std::snprintf(since, sizeof since, "seconds since %s",
                utc_text(utc_us(t.orbyear, t.orbday, 0.0), "%Y-%m-%d %H:%M:%S").c_str());
  id.time = nc.var(grp, "time", NC_DOUBLE, {n}, "time of the orbit-table entry", since);
  nc.text(grp, id.time, "standard_name", "time");
  nc.text(grp, id.time, "calendar", "standard");
  id.pos = nc.var(grp, "position", NC_DOUBLE, {n, xyz}, "spacecraft position, earth-fixed (ITRF)", "km");
  id.vel = nc.var(grp, "velocity", NC_DOUBLE, {n, xyz}, "spacecraft velocity, earth-fixed (ITRF)", "km s-1");
  nc.text(grp, NC_GLOBAL, "reference_frame", "ITRF (earth-fixed)");
  nc.text(grp, NC_GLOBAL, "interpolation", "cubic Hermite between consecutive entries (position and velocity)");
  nc.integer(grp, NC_GLOBAL, "fit_status", fit.status);
  nc.integer(grp, NC_GLOBAL, "fit_iterations", fit.iterations);
  nc.integer(grp, NC_GLOBAL, "gps_vectors", fit.gps_vectors);
  nc.integer(grp, NC_GLOBAL, "residual_vectors", fit.residual_vectors);
  nc.number(grp, NC_GLOBAL, "residual_rms_m", fit.residual_rms_m);
  const scannav::OrbitFitQuality& q = fit.quality;
  // fit_status comes from initnav and fit_converged from the library's own record, so the two are
  // independent values in the file.
  nc.integer(grp, NC_GLOBAL, "fit_converged", q.fitted ? 1 : 0);
  nc.integer(grp, NC_GLOBAL, "fit_vectors_used", q.vectors_used);
  nc.integer(grp, NC_GLOBAL, "fit_vectors_rejected", q.vectors_rejected);
  nc.number(grp, NC_GLOBAL, "fit_position_rms_m", q.position_rms_m);
  nc.number(grp, NC_GLOBAL, "fit_velocity_rms_m_s", q.velocity_rms_m_s);
  nc.check(nc_put_att_double(grp, NC_GLOBAL, "fit_element_sigma", NC_DOUBLE, 6, q.sigma), "nc_put_att_double");
  nc.text(grp, NC_GLOBAL, "fit_prior", orbit_prior_text(q));
  nc.text(grp, NC_GLOBAL, "comment",
          "fit_status is initnav's status (0 success); fit_iterations and gps_vectors are read from initnav's "
          "messages (-1 when they do not say); residual_rms_m is the RMS distance between the GPS positions "
          "of the frames and the orbit table interpolated at their times; the fit_ attributes are the "
          "library's record of the fit: GPS vectors used and rejected as outliers, RMS of its position and "
          "velocity residuals, the 1-sigma of its mean elements from the normal matrix (a km, e, i, RAAN, "
          "argp with u held, u = argp + M deg), and the stored elements as its prior (used, dropped as "
          "inconsistent with the data, or none)");
  return id;
}

// Picks the netCDF function from the element type at compile time; a type outside the first four
// goes to the long long version. nc_put_var takes no length and reads as many values as the
// variable's dimensions give, so v must hold exactly that many.
template <typename T>
void put(Nc& nc, int grp, int var, const std::vector<T>& v) {
  // An empty vector has nothing to write, as with an orbit table without entries.
  if (v.empty()) return;
  if constexpr (std::is_same_v<T, float>) nc.check(nc_put_var_float(grp, var, v.data()), "nc_put_var_float");
  else if constexpr (std::is_same_v<T, double>) nc.check(nc_put_var_double(grp, var, v.data()), "nc_put_var_double");
  else if constexpr (std::is_same_v<T, int32_t>) nc.check(nc_put_var_int(grp, var, v.data()), "nc_put_var_int");
  else if constexpr (std::is_same_v<T, uint8_t>) nc.check(nc_put_var_ubyte(grp, var, v.data()), "nc_put_var_ubyte");
  else nc.check(nc_put_var_longlong(grp, var, v.data()), "nc_put_var_longlong");
}

// Copies the first n rows into flat arrays, three values an entry: entry 2 fills elements 6 to 8,
// the layout of {n, xyz}.
void write_orbit(Nc& nc, int grp, const OrbitIds& id, const orbit_table& t) {
  const size_t n = static_cast<size_t>(t.nvec > 0 ? t.nvec : 0);
  std::vector<double> time(t.orbtime, t.orbtime + n), pos, vel;
  for (size_t m = 0; m < n; ++m) {
    pos.insert(pos.end(), t.orbpos[m], t.orbpos[m] + 3);
    vel.insert(vel.end(), t.orbvel[m], t.orbvel[m] + 3);
  }
  put(nc, grp, id.time, time);
  put(nc, grp, id.pos, pos);
  put(nc, grp, id.vel, vel);
}

void write_pixels(Nc& nc, int root, const PixelIds& id, const PixelGrid& px) {
  put(nc, root, id.scan, px.scan_deg);
  put(nc, root, id.lat, px.lat);
  put(nc, root, id.lon, px.lon);
  put(nc, root, id.sat_zen, px.sat_zen);
  put(nc, root, id.sat_azi, px.sat_azi);
  put(nc, root, id.sun_zen, px.sun_zen);
  put(nc, root, id.sun_azi, px.sun_azi);
  put(nc, root, id.flags, px.flags);
}

void write_navigation(Nc& nc, int grp, const NavIds& id, const Lines& L) {
  put(nc, grp, id.pos, L.pos);
  put(nc, grp, id.nadir, L.nadir);
  put(nc, grp, id.sun, L.sun);
  for (size_t a = 0; a < 3; ++a) put(nc, grp, id.angles[a], L.angles[a]);
  for (size_t a = 0; a < 3; ++a) put(nc, grp, id.sigma[a], L.sigma[a]);
  put(nc, grp, id.sensor, L.sensor);
  put(nc, grp, id.coef, L.coef);
  for (size_t k = 0; k < kFlagWords.size(); ++k) put(nc, grp, id.flags[k], L.flags[k]);
  put(nc, grp, id.tilt, L.tilt);
  put(nc, grp, id.scene, L.scene);
}

}  // namespace

// name is set before any check, so the caller has the intended path even on failure. The order is
// fixed: gather the lines, define everything, end the definitions, write the data, close to get
// the bytes, and only then touch the disk.
bool write_netcdf(const std::string& dir, const PassResult& r, const PassInfo& info, const PixelGrid* pixels,
                  std::string& name, std::string& why) {
  name = dir + "/" + output_stem(info) + ".nc";
  const Lines L = gather(r, info);
  // This has to come before the definitions: y would otherwise get length 0, and L.time_us.back()
  // below needs at least one line.
  if (L.scene.empty()) {
    why = "cannot write " + name + ": the pass has no scan lines";
    return false;
  }
  // 200 lines of 100 pixels need 20000 values. The test guards put, which would read past the end
  // of a shorter array. It looks at lat alone; pixel_grid gives the other fields the same size.
  if (pixels != nullptr && pixels->lat.size() != L.scene.size() * static_cast<size_t>(pixels->npix)) {
    why = "cannot write " + name + ": the pixel arrays do not match the scan lines";
    return false;
  }
  // The file is made in memory and written out by navpass itself: a write
  // that fails (a full disk, a file-size limit) is then a failed fwrite with
  // its message, never a half-closed HDF5 file, and nothing partial stays.
  Nc nc;
  int root = -1;
  // The name only labels the dataset in memory; no file appears under it at this point. If
  // creation fails there is nothing to close, so this is the one netCDF error that returns at
  // once.
  if (!nc.check(nc_create_mem(name.c_str(), NC_NETCDF4, kInitialBytes, &root), "nc_create_mem")) {
    why = "cannot write " + name + ": " + nc_strerror(nc.status);
    return false;
  }
  const int y = nc.dim(root, "y", L.scene.size());
  // The end time is the start plus the offset of the last gathered line, so the scenes have to be
  // in time order.
  global_attributes(nc, root, r, info, info.start_us + L.time_us.back());
  const RootIds rid = define_root(nc, root, y, info);
  PixelIds pid;
  if (pixels != nullptr)
    pid = define_pixels(nc, root, y, nc.dim(root, "x", static_cast<size_t>(pixels->npix)), pixels->geoid);
  const int nav = nc.group(root, "navigation");
  const NavIds nid = define_navigation(nc, nav, y);
  const int orb = nc.group(root, "orbit");
  const OrbitIds oid = define_orbit(nc, orb, *r.table, info.fit);
  // Ends the definitions of the whole file, groups included. All variables, filters and fill
  // values are set by now.
  nc.check(nc_enddef(root), "nc_enddef");

  put(nc, root, rid.time, L.time_us);
  put(nc, root, rid.quality, L.quality);
  if (pixels != nullptr) write_pixels(nc, root, pid, *pixels);
  write_navigation(nc, nav, nid, L);
  write_orbit(nc, orb, oid, *r.table);
  NC_memio memory{};
  // Closing is done even after an earlier failure, because it releases the dataset. On success it
  // hands the finished file image and its size to the caller, who must free it.
  const int closed = nc_close_memio(root, &memory);
  // Takes ownership before the returns below, so each of them frees the image. If the close gave
  // no memory the pointer is still null from the initialisation, and nothing is freed.
  const std::unique_ptr<void, void (*)(void*)> owned(memory.memory, std::free);
  // An earlier failure takes precedence over that of the close, which may only follow from it. The
  // message then reads like "cannot write NAME: nc_def_var: reason".
  if (!nc.ok() || closed != NC_NOERR) {
    why = "cannot write " + name + ": " + (nc.ok() ? std::string("nc_close_memio") : nc.what) + ": " +
          nc_strerror(nc.ok() ? closed : nc.status);
    return false;
  }
  AtomicFile out;
  if (!out.open(name, why)) return false;
  // With an element size of 1 the result is a count of bytes, so a short write shows up as a
  // smaller number. Returning here skips commit.
  if (std::fwrite(memory.memory, 1, memory.size, out.get()) != memory.size) {
    why = "cannot write " + name + ": " + std::strerror(errno);
    return false;
  }
  // The result of commit is the result of the whole function, so true means that the output was
  // committed as well as written.
  return out.commit(why);
}

}  // namespace navpass
