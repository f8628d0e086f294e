// The byte layouts of the boundary records as the C++ compiler sees them
// (sizeof, offsetof and the nav_frame offset macros of scannav/records.h),
// for the package's numpy dtypes to be checked against; and the library's
// vocabulary (scannav/vocabulary.h: flag words, pixel flags, tilt states,
// ellipsoid), which the package's names and the xarray view take from here.
#include <cstddef>

#include "python/src/binding.h"
#include "scannav/records.h"
#include "scannav/vocabulary.h"

namespace scannav::python {

namespace {

// (offset, size) of a field running from byte `first` to the end of its last
// element at byte `last` of `element` bytes.
py::tuple span(int first, int last, int element) { return py::make_tuple(first, last + element - first); }

// The offsets come from the macros, whose indices count from 1, but the element sizes (4, 2 or 1)
// are typed in by hand and must match the field. The size of an array follows from its first and
// last element: for three adjacent 4-byte values the last starts 8 bytes after the first, so span
// gives 8 + 4 = 12. Bytes between elements, if there are any, would be counted too.
py::dict nav_frame_layout() {
  py::dict f;
  f["frmfl"] = span(NAV_FRAME_FRMFL, NAV_FRAME_FRMFL, 4);
  f["mframe_word"] = span(NAV_FRAME_MFRAME_WORD, NAV_FRAME_MFRAME_WORD, 2);
  f["dtype"] = span(NAV_FRAME_DTYPE, NAV_FRAME_DTYPE, 2);
  f["tag_year"] = span(NAV_FRAME_TAG_YEAR, NAV_FRAME_TAG_YEAR, 2);
  f["tag_day"] = span(NAV_FRAME_TAG_DAY, NAV_FRAME_TAG_DAY, 2);
  f["tag_msec"] = span(NAV_FRAME_TAG_MSEC, NAV_FRAME_TAG_MSEC, 4);
  f["gps_pos"] = span(NAV_FRAME_GPS_POS(1), NAV_FRAME_GPS_POS(3), 4);
  f["gps_vel"] = span(NAV_FRAME_GPS_VEL(1), NAV_FRAME_GPS_VEL(3), 4);
  f["acs_att"] = span(NAV_FRAME_ACS_ATT(1), NAV_FRAME_ACS_ATT(3), 4);
  f["sun_ang"] = span(NAV_FRAME_SUN_ANG(1, 1), NAV_FRAME_SUN_ANG(2, 3), 4);
  f["earth_pw"] = span(NAV_FRAME_EARTH_PW(1, 1), NAV_FRAME_EARTH_PW(2, 2), 4);
  f["gps_fsec"] = span(NAV_FRAME_GPS_FSEC, NAV_FRAME_GPS_FSEC, 4);
  f["sun_stat"] = span(NAV_FRAME_SUN_STAT(1), NAV_FRAME_SUN_STAT(3), 1);
  f["gps_nsv"] = span(NAV_FRAME_GPS_NSV, NAV_FRAME_GPS_NSV, 1);
  f["gps_year"] = span(NAV_FRAME_GPS_YEAR, NAV_FRAME_GPS_YEAR, 2);
  f["gps_month"] = span(NAV_FRAME_GPS_MONTH, NAV_FRAME_GPS_MONTH, 1);
  f["gps_day"] = span(NAV_FRAME_GPS_DAY, NAV_FRAME_GPS_DAY, 1);
  f["gps_hour"] = span(NAV_FRAME_GPS_HOUR, NAV_FRAME_GPS_HOUR, 1);
  f["gps_minute"] = span(NAV_FRAME_GPS_MINUTE, NAV_FRAME_GPS_MINUTE, 1);
  f["gps_second"] = span(NAV_FRAME_GPS_SECOND, NAV_FRAME_GPS_SECOND, 1);
  f["sens_msec"] = span(NAV_FRAME_SENS_MSEC(1), NAV_FRAME_SENS_MSEC(5), 4);
  // One pair of entries for each line of a GAC frame, the line number j at the end of the key:
  // tilt_tlm1, tilt_bits1 and so on.
  for (int j = 1; j <= SCANNAV_GAC_LINES_PER_FRAME; ++j) {
    f[py::str("tilt_tlm{}").format(j)] = span(NAV_FRAME_TILT_TLM(1, j), NAV_FRAME_TILT_TLM(2, j), 4);
    f[py::str("tilt_bits{}").format(j)] = span(NAV_FRAME_TILT_BITS(1, j), NAV_FRAME_TILT_BITS(3, j), 1);
  }
  f["nav_flags"] = span(NAV_FRAME_NAV_FLAGS(1), NAV_FRAME_NAV_FLAGS(8), 4);
  // Elements of the two-index fields, (c, k) 1-based.
  py::dict e;
  // The fields above give only the first and last byte, which do not tell which index runs
  // fastest. For 2 x 3 adjacent 4-byte values both orders span 24 bytes, yet element (2, 1) lies 4
  // bytes in when c runs fastest and 12 when k does. These single offsets settle it.
  for (int k = 1; k <= 3; ++k)
    for (int c = 1; c <= 2; ++c) e[py::make_tuple("sun_ang", c, k)] = NAV_FRAME_SUN_ANG(c, k);
  for (int k = 1; k <= 2; ++k)
    for (int c = 1; c <= 2; ++c) e[py::make_tuple("earth_pw", c, k)] = NAV_FRAME_EARTH_PW(c, k);
  // frame_view counts frames with NAV_FRAME_BYTES, while indexing a nav_frame pointer steps by
  // sizeof(nav_frame), so the two must stay equal.
  return py::dict(py::arg("size") = sizeof(nav_frame), py::arg("fields") = f, py::arg("elements") = e);
}

// One field: name, byte offset, bytes.
struct Field {
  // Points at the string literal the macro makes, so it needs no owner.
  const char* name;
  size_t offset, size;
};

// The key is the spelling of the C++ member, so renaming a member renames its key in Python. The
// arguments follow the order of Field's members.
#define SCANNAV_FIELD(rec, name) Field{#name, offsetof(rec, name), sizeof(rec::name)}

// {'size': bytes, 'fields': {name: (offset, size)}} of a record.
py::dict layout(size_t size, std::initializer_list<Field> fields) {
  py::dict f;
  // Only listed fields appear: a member added to a record changes its size here, but stays without
  // an entry until it is added to the list as well.
  for (const Field& field : fields) f[field.name] = py::make_tuple(field.offset, field.size);
  return py::dict(py::arg("size") = size, py::arg("fields") = f);
}

// The views of navigator_binding.cpp reach the same fields by word number, so both must agree:
// nadir at word 4 is byte (4 - 1) * 4 = 12, and ell_coef, 24 bytes from byte 84, ends at 108 = 27
// * 4, where the static_assert there wants it.
py::dict navblk_layout() {
  return layout(sizeof(navblk),
                {SCANNAV_FIELD(navblk, orb_pos), SCANNAV_FIELD(navblk, nadir), SCANNAV_FIELD(navblk, sun_unit),
                 SCANNAV_FIELD(navblk, att_ang), SCANNAV_FIELD(navblk, sensor_mat), SCANNAV_FIELD(navblk, ell_coef),
                 SCANNAV_FIELD(navblk, flag_nav), SCANNAV_FIELD(navblk, flag_orb), SCANNAV_FIELD(navblk, flag_sun),
                 SCANNAV_FIELD(navblk, flag_earth), SCANNAV_FIELD(navblk, flag_att), SCANNAV_FIELD(navblk, flag_time),
                 SCANNAV_FIELD(navblk, flag_tilt), SCANNAV_FIELD(navblk, flag_qual)});
}

// navctl_bytes is a writeable view on the record that zelnav later reads, so a dtype with a wrong
// offset would change a different control value. The same holds for navqc.
py::dict navctl_layout() {
  return layout(sizeof(navctl),
                {SCANNAV_FIELD(navctl, attsrc), SCANNAV_FIELD(navctl, nyawmax), SCANNAV_FIELD(navctl, yawtol),
                 SCANNAV_FIELD(navctl, es_nfpts), SCANNAV_FIELD(navctl, es_nskip), SCANNAV_FIELD(navctl, ss_nfpts),
                 SCANNAV_FIELD(navctl, ss_nskip), SCANNAV_FIELD(navctl, sen_align), SCANNAV_FIELD(navctl, tilt_axis),
                 SCANNAV_FIELD(navctl, ctl_spare), SCANNAV_FIELD(navctl, tilt_ang1), SCANNAV_FIELD(navctl, tilt_ang2),
                 SCANNAV_FIELD(navctl, ss_mat), SCANNAV_FIELD(navctl, ss_scale), SCANNAV_FIELD(navctl, ss_offset),
                 SCANNAV_FIELD(navctl, es_mat), SCANNAV_FIELD(navctl, es_cone), SCANNAV_FIELD(navctl, es_bias),
                 SCANNAV_FIELD(navctl, prtlvl)});
}

py::dict navqc_layout() {
  return layout(sizeof(navqc),
                {SCANNAV_FIELD(navqc, ss_lim), SCANNAV_FIELD(navqc, ss_rate), SCANNAV_FIELD(navqc, es_lim),
                 SCANNAV_FIELD(navqc, es_rate), SCANNAV_FIELD(navqc, yr_min), SCANNAV_FIELD(navqc, yr_max),
                 SCANNAV_FIELD(navqc, qc_spare), SCANNAV_FIELD(navqc, att_lim), SCANNAV_FIELD(navqc, att_rate)});
}

// These are the full extents of the record, whatever the scene used: ntlts tells how many tilt
// ranges count.
py::dict tiltblk_layout() {
  return layout(sizeof(tiltblk), {SCANNAV_FIELD(tiltblk, tilt), SCANNAV_FIELD(tiltblk, ntlts),
                                  SCANNAV_FIELD(tiltblk, range_flag), SCANNAV_FIELD(tiltblk, tilt_range)});
}

// The table is packed on 4 bytes, so its size need not be a multiple of 8, and a dtype with
// natural alignment could differ from it.
py::dict orbit_table_layout() {
  return layout(sizeof(orbit_table), {SCANNAV_FIELD(orbit_table, orbtime), SCANNAV_FIELD(orbit_table, orbpos),
                                      SCANNAV_FIELD(orbit_table, orbvel), SCANNAV_FIELD(orbit_table, nvec),
                                      SCANNAV_FIELD(orbit_table, orbyear), SCANNAV_FIELD(orbit_table, orbday)});
}

// Places only; vocabulary() hands out the values of the ellipsoid.
py::dict gconst_layout() {
  return layout(sizeof(gconst), {SCANNAV_FIELD(gconst, pi), SCANNAV_FIELD(gconst, radeg), SCANNAV_FIELD(gconst, re),
                                 SCANNAV_FIELD(gconst, rmean), SCANNAV_FIELD(gconst, flat),
                                 SCANNAV_FIELD(gconst, omfsq), SCANNAV_FIELD(gconst, earth_rate)});
}

#undef SCANNAV_FIELD

// A table of states as a list of (value, meaning).
template <typename Table>
py::list states(const Table& table) {
  // Works for any table whose elements have value and meaning. A list keeps the table's order, and
  // equal values too.
  py::list l;
  for (const auto& s : table) l.append(py::make_tuple(s.value, s.meaning));
  return l;
}

py::dict vocabulary() {
  namespace v = scannav::vocabulary;
  py::list words, pixels;
  // The position in the tuple carries the sense, and it differs between tables: pixel flags put
  // the meaning before the mask, states put the value first. The flags view of a scene takes its
  // start from the first word here and its width from the number of entries, so the words must be
  // consecutive and in rising order.
  for (const v::FlagWord& f : v::kFlagWords) words.append(py::make_tuple(f.field, f.word, f.meaning, f.text));
  for (const v::PixelFlag& p : v::kPixelFlags) pixels.append(py::make_tuple(p.meaning, p.mask, p.text));
  py::dict ellipsoid(py::arg("semi_major_axis_km") = v::kEllipsoid.semi_major_axis_km,
                     py::arg("inverse_flattening") = v::kEllipsoid.inverse_flattening);
  return py::dict(py::arg("flag_words") = words, py::arg("pixel_flags") = pixels,
                  py::arg("tilt_states") = states(v::kTiltStates),
                  py::arg("tilt_range_states") = states(v::kTiltRangeStates), py::arg("ellipsoid") = ellipsoid);
}

}  // namespace

void bind_records(py::module_& m) {
  m.def(
      "_layouts",
      [] {
        // Built anew on each call, so a caller may change the result without touching a later one.
        return py::dict(py::arg("nav_frame") = nav_frame_layout(), py::arg("navblk") = navblk_layout(),
                        py::arg("navctl") = navctl_layout(), py::arg("navqc") = navqc_layout(),
                        py::arg("tiltblk") = tiltblk_layout(), py::arg("orbit_table") = orbit_table_layout(),
                        py::arg("gconst") = gconst_layout());
      },
      "Byte layouts of the records: {record: {'size': bytes, 'fields': {name: (offset, size)}}}.");
  m.def("_vocabulary", &vocabulary,
        "The library's vocabulary: {'flag_words': [(field, word, meaning, text)], 'pixel_flags': [(meaning, mask, "
        "text)], 'tilt_states': [(value, meaning)], 'tilt_range_states': [...], 'ellipsoid': {'semi_major_axis_km', "
        "'inverse_flattening'}}.");
  m.attr("VERSION") = SCANNAV_VERSION_TEXT;  // the project's version, as the build knows it
  // The limit zelnav checks before it allocates: frames times lines per frame, not frames alone.
  m.attr("MAX_LINES") = SCANNAV_MAX_LINES;
  m.attr("MAX_FRAMES") = SCANNAV_MAX_FRAMES;
  m.attr("MAX_TILT_RANGES") = SCANNAV_MAX_TILT_RANGES;
  m.attr("GAC_LINES_PER_FRAME") = SCANNAV_GAC_LINES_PER_FRAME;
  // zelnav compares this with the type of the first frame only, and takes the lines per frame of
  // the whole scene from it.
  m.attr("DTYPE_GAC") = SCANNAV_DTYPE_GAC;
  // The capacity of the orbit table; the views on it are cut to nvec, clamped to this number.
  m.attr("ORBIT_ENTRIES") = SCANNAV_ORBIT_ENTRIES;
  // A buffer must be a whole multiple of this: at 1208 bytes, 2416 make 2 frames and 2000 raise
  // ValueError.
  m.attr("NAV_FRAME_BYTES") = NAV_FRAME_BYTES;
}

}  // namespace scannav::python
