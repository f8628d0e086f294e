# Turns a gravity-field file of the ICGEM format (fully normalised
# coefficients, lines "gfc L M C S sigmaC sigmaS") into a C++ table that the
# library compiles in: run as
#   cmake -DGFC=<file.gfc> -DOUT=<table.cpp> -P cmake/gfc_table.cmake
# The table holds C and S for every degree 0..max_degree and order 0..degree,
# entry n (n + 1) / 2 + m; coefficients the file leaves out (degree 1) are 0.
# The gravitational constant (m^3/s^2) and the reference radius (m) of the
# header are written in km^3/s^2 and km.
get_filename_component(gfc_name ${GFC} NAME)
file(STRINGS ${GFC} header REGEX "^(earth_gravity_constant|radius|max_degree|norm|tide_system) ")
foreach(line ${header})
  string(REGEX REPLACE "^([a-z_]+)[ \t]+([^ \t]+).*$" "\\1;\\2" kv "${line}")
  list(GET kv 0 key)
  list(GET kv 1 value)
  set(gfc_${key} ${value})
endforeach()
if(NOT gfc_norm STREQUAL "fully_normalized" OR NOT gfc_tide_system STREQUAL "tide_free")
  message(FATAL_ERROR "${GFC}: expected fully normalised, tide-free coefficients")
endif()

file(STRINGS ${GFC} rows REGEX "^gfc[ \t]")
set(entries "")
set(next_n 0)
set(next_m 0)
foreach(row ${rows})
  string(REGEX REPLACE "^gfc[ \t]+([0-9]+)[ \t]+([0-9]+)[ \t]+([^ \t]+)[ \t]+([^ \t]+).*$" "\\1;\\2;\\3;\\4" f "${row}")
  list(GET f 0 n)
  list(GET f 1 m)
  list(GET f 2 c)
  list(GET f 3 s)
  # Entries the file skips (it lists degrees and orders in increasing order).
  while(next_n LESS n OR (next_n EQUAL n AND next_m LESS m))
    string(APPEND entries "    {0.0, 0.0},  // ${next_n} ${next_m} (not in the file)\n")
    math(EXPR next_m "${next_m} + 1")
    if(next_m GREATER next_n)
      math(EXPR next_n "${next_n} + 1")
      set(next_m 0)
    endif()
  endwhile()
  if(NOT (next_n EQUAL n AND next_m EQUAL m))
    message(FATAL_ERROR "${GFC}: degree ${n} order ${m} out of sequence")
  endif()
  string(APPEND entries "    {${c}, ${s}},  // ${n} ${m}\n")
  math(EXPR next_m "${next_m} + 1")
  if(next_m GREATER next_n)
    math(EXPR next_n "${next_n} + 1")
    set(next_m 0)
  endif()
endforeach()
math(EXPR last "${next_n} - 1")
if(NOT (next_m EQUAL 0 AND last EQUAL gfc_max_degree))
  message(FATAL_ERROR "${GFC}: the coefficients stop before degree ${gfc_max_degree}")
endif()

file(WRITE ${OUT}.tmp
"// Generated at build time by cmake/gfc_table.cmake from data/${gfc_name}; do not edit.
#include \"companion/geopotential.h\"

namespace scannav {

static_assert(kGeopotentialDegree == ${gfc_max_degree}, \"the table holds the degree of the header\");
const double kGeopotentialGm = ${gfc_earth_gravity_constant} * 1.0e-9;  // km^3/s^2
const double kGeopotentialRadius = ${gfc_radius} * 1.0e-3;  // km
const GeopotentialCoefficient kGeopotentialCoefficients[kGeopotentialCount] = {
${entries}};

}  // namespace scannav
")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
