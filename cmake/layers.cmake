# Layers of the build, bottom to top:
#   base        base/             index views, messages, parsers, paths
#   companion   companion/        time, matrices, sun, orbit mechanics
#   subsystems  src/<subsystem>/  the navigation routines and the workspace
#   assess      src/assess/       coastline assessment (optional: netCDF-C)
#   entries     src/abi/          the C entries and scannav::Navigator
# A layer sees only the folders of the layers below it and its own: its one
# include root is a directory of the build tree holding a link per folder it
# may use, so every include is rooted at the project ("base/array.h",
# "src/orbit/orbit.h") and an upward include does not compile.

set(SCANNAV_INCLUDE_ROOTS ${PROJECT_BINARY_DIR}/include-roots)

# scannav_link(<link> <target>): a symbolic link, made once.
function(scannav_link link target)
  if(NOT IS_SYMLINK ${link})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${target} ${link} SYMBOLIC)
  endif()
endfunction()

# scannav_include_root(<name> <folder>...): the include root <name>, with a
# link for each project folder named (relative to the project's root).
function(scannav_include_root name)
  foreach(folder ${ARGN})
    scannav_link(${SCANNAV_INCLUDE_ROOTS}/${name}/${folder} ${PROJECT_SOURCE_DIR}/${folder})
  endforeach()
endfunction()

# The public headers: the lower layers see the boundary records and the
# host's settings only.
scannav_link(${SCANNAV_INCLUDE_ROOTS}/records/scannav/records.h
             ${PROJECT_SOURCE_DIR}/include/scannav/records.h)
scannav_link(${SCANNAV_INCLUDE_ROOTS}/records/scannav/settings.h
             ${PROJECT_SOURCE_DIR}/include/scannav/settings.h)

# The subsystems see src/ without src/abi/: a folder of links, one for
# each subsystem folder and each header at the top of src/.
file(GLOB SCANNAV_SRC_ENTRIES RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/src/*)
list(REMOVE_ITEM SCANNAV_SRC_ENTRIES src/abi src/assess)
list(FILTER SCANNAV_SRC_ENTRIES EXCLUDE REGEX "\\.cpp$")

set(SCANNAV_ROOT_BASE ${SCANNAV_INCLUDE_ROOTS}/base)
set(SCANNAV_ROOT_COMPANION ${SCANNAV_INCLUDE_ROOTS}/companion)
set(SCANNAV_ROOT_SUBSYSTEMS ${SCANNAV_INCLUDE_ROOTS}/subsystems)
set(SCANNAV_ROOT_ASSESS ${SCANNAV_INCLUDE_ROOTS}/assess)
set(SCANNAV_ROOT_ENTRIES ${SCANNAV_INCLUDE_ROOTS}/entries)
# Tests, benchmarks, fuzz targets and tools: every folder of the project.
set(SCANNAV_ROOT_ALL ${SCANNAV_INCLUDE_ROOTS}/all)

scannav_include_root(base base)
scannav_include_root(companion base companion)
scannav_include_root(subsystems base companion ${SCANNAV_SRC_ENTRIES})
# The assessment room sits above the subsystems (geoloc): it sees them,
# they do not see it.
scannav_include_root(assess base companion ${SCANNAV_SRC_ENTRIES} src/assess)
scannav_include_root(entries base companion src)
scannav_include_root(all base companion src tests tools fuzz)

# scannav_layer(<target> <root> <globs>...): an object library of the
# routine files <sources>, compiled with the include roots <roots>
# (with the records header, or for the entries the whole public include
# folder) and nothing else.
function(scannav_layer target roots)
  add_library(${target} OBJECT ${ARGN})
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${target} PRIVATE ${roots})
endfunction()
