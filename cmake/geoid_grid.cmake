# The geoid grid of the geolocation subsystem (src/geoloc/geoid_grid.h):
# tools/geoidgen synthesises the geoid heights from the gravity-field
# coefficients that the companion layer compiles in (the table generated
# into SCANNAV_GEOPOTENTIAL_TABLE) and writes them as a C++ array, which the
# subsystems layer compiles. Included by the top CMakeLists.txt after the
# source lists and before the layers are made.
set(SCANNAV_GEOIDGEN_DIR ${PROJECT_SOURCE_DIR}/tools/geoidgen)
add_library(geoidgen_core OBJECT
  ${SCANNAV_GEOIDGEN_DIR}/level_ellipsoid.cpp ${SCANNAV_GEOIDGEN_DIR}/normal_gravity.cpp
  ${SCANNAV_GEOIDGEN_DIR}/geoid_parallel.cpp ${SCANNAV_GEOIDGEN_DIR}/library_geoid_model.cpp)
target_include_directories(geoidgen_core PUBLIC ${SCANNAV_ROOT_ALL} ${PROJECT_SOURCE_DIR}/include)

add_executable(geoidgen ${SCANNAV_GEOIDGEN_DIR}/geoidgen.cpp ${SCANNAV_GEOPOTENTIAL_TABLE}
  ${PROJECT_SOURCE_DIR}/companion/init_constants.cpp)
target_link_libraries(geoidgen PRIVATE geoidgen_core)

set(SCANNAV_GEOID_GRID ${PROJECT_BINARY_DIR}/generated/geoid_grid.cpp)
add_custom_command(OUTPUT ${SCANNAV_GEOID_GRID}
  COMMAND geoidgen ${SCANNAV_GEOID_GRID}
  DEPENDS geoidgen
  COMMENT "Geoid grid from the gravity-field coefficients")
# Data only: nothing to optimise across files, and a link-time copy of its
# million values would only slow the link.
set_source_files_properties(${SCANNAV_GEOID_GRID} PROPERTIES COMPILE_OPTIONS "-fno-lto")
list(APPEND SCANNAV_SUBSYSTEM_SOURCES ${SCANNAV_GEOID_GRID})
