! scannav per-pixel geolocation for Fortran hosts, module
! scannav_geolocation: the bind(C) interface of the C entries
! scannav_geolocate, scannav_geolocate_heights, scannav_geoid_height and
! scannav_set_attitude_estimator (scannav.h documents it), and the values of their options,
! pix_flags bits and statuses (those of scannav/geolocate.h, which documents them).
!
! Compile this module with the host (gfortran 9 or later):
!     gfortran -c scannav_geolocate.f90
!     gfortran host.f90 scannav_geolocate.o -lscannav
!
! Arguments (arrays in Fortran order):
!   blocks(35, nlines)  the navigation blocks, any 4-byte type (the words
!                       are passed as they lie in memory)
!   nlines, npix, options  by value
!   scan_deg(npix)      scan angles, degrees
!   pixel_dt(npix)      optional: pixel times, s from the line time
!   lat, lon(npix, nlines)  geodetic latitude, longitude, degrees
!   sat_zen, sat_azi, sun_zen, sun_azi(npix, nlines)  optional, degrees
!   pix_flags(npix, nlines)  optional, integer(1) bits
! The function value is the number of flagged pixels, or a negative status.
! scannav_geolocate_heights takes, after options, the host's surface: heights
! (c_funloc of a bind(C) function h(user, lat, lon, height, n) of type
! integer(c_int32_t), user type(c_ptr) and n integer(c_int32_t) by value,
! lat, lon, height real(c_double) arrays; 0 goes on, another value stops
! the call), user (passed to it) and the optional heights_status (the
! value that stopped the call, else 0); SCANNAV_GEO_ERR_STOPPED when stopped.
module scannav_geolocation
  use, intrinsic :: iso_c_binding, only: c_int32_t, c_int8_t, c_double, c_funptr, c_ptr
  implicit none
  private

  integer(c_int32_t), parameter, public :: SCANNAV_MAX_PIXELS = 8192
  integer(c_int32_t), parameter, public :: SCANNAV_GEO_ALL_LINES = 1
  integer(c_int32_t), parameter, public :: SCANNAV_GEO_GEOID = 2
  integer(c_int8_t), parameter, public :: SCANNAV_PIX_NO_EARTH = 1_c_int8_t
  integer(c_int8_t), parameter, public :: SCANNAV_PIX_LINE_UNUSABLE = 2_c_int8_t
  integer(c_int8_t), parameter, public :: SCANNAV_PIX_LINE_DEGRADED = 4_c_int8_t
  integer(c_int8_t), parameter, public :: SCANNAV_PIX_SUN_UNUSABLE = 8_c_int8_t
  integer(c_int8_t), parameter, public :: SCANNAV_PIX_NO_MOTION = 16_c_int8_t
  integer(c_int8_t), parameter, public :: SCANNAV_PIX_NO_SURFACE = 32_c_int8_t
  integer(c_int32_t), parameter, public :: SCANNAV_GEO_ERR_NULL = -1
  integer(c_int32_t), parameter, public :: SCANNAV_GEO_ERR_LINES = -2
  integer(c_int32_t), parameter, public :: SCANNAV_GEO_ERR_PIXELS = -3
  integer(c_int32_t), parameter, public :: SCANNAV_GEO_ERR_SCAN = -4
  integer(c_int32_t), parameter, public :: SCANNAV_GEO_ERR_PIXEL_DT = -5
  integer(c_int32_t), parameter, public :: SCANNAV_GEO_ERR_OPTIONS = -6
  integer(c_int32_t), parameter, public :: SCANNAV_GEO_ERR_STOPPED = -8
  integer(c_int32_t), parameter, public :: SCANNAV_ATTITUDE_DESCRIBED = 0
  integer(c_int32_t), parameter, public :: SCANNAV_ATTITUDE_SMOOTHER = 1

  public :: scannav_geolocate, scannav_geolocate_heights, scannav_geoid_height, scannav_set_attitude_estimator
  interface
    integer(c_int32_t) function scannav_geolocate(blocks, nlines, scan_deg, pixel_dt, npix, options, &
        lat, lon, sat_zen, sat_azi, sun_zen, sun_azi, pix_flags) bind(C, name='scannav_geolocate')
      import :: c_int32_t, c_int8_t, c_double
      type(*), dimension(*), intent(in) :: blocks
      integer(c_int32_t), value :: nlines
      real(c_double), intent(in) :: scan_deg(*)
      real(c_double), intent(in), optional :: pixel_dt(*)
      integer(c_int32_t), value :: npix
      integer(c_int32_t), value :: options
      real(c_double), intent(out) :: lat(*), lon(*)
      real(c_double), intent(out), optional :: sat_zen(*), sat_azi(*), sun_zen(*), sun_azi(*)
      integer(c_int8_t), intent(out), optional :: pix_flags(*)
    end function scannav_geolocate

    integer(c_int32_t) function scannav_geolocate_heights(blocks, nlines, scan_deg, pixel_dt, npix, options, &
        heights, user, heights_status, lat, lon, sat_zen, sat_azi, sun_zen, sun_azi, pix_flags) &
        bind(C, name='scannav_geolocate_heights')
      import :: c_int32_t, c_int8_t, c_double, c_funptr, c_ptr
      type(*), dimension(*), intent(in) :: blocks
      integer(c_int32_t), value :: nlines
      real(c_double), intent(in) :: scan_deg(*)
      real(c_double), intent(in), optional :: pixel_dt(*)
      integer(c_int32_t), value :: npix
      integer(c_int32_t), value :: options
      type(c_funptr), value :: heights
      type(c_ptr), value :: user
      integer(c_int32_t), intent(out), optional :: heights_status
      real(c_double), intent(out) :: lat(*), lon(*)
      real(c_double), intent(out), optional :: sat_zen(*), sat_azi(*), sun_zen(*), sun_azi(*)
      integer(c_int8_t), intent(out), optional :: pix_flags(*)
    end function scannav_geolocate_heights

    ! Geoid height (m) above the library's ellipsoid at a geodetic latitude
    ! and longitude (degrees, by value); NaN for bad arguments.
    real(c_double) function scannav_geoid_height(lat_deg, lon_deg) bind(C, name='scannav_geoid_height')
      import :: c_double
      real(c_double), value :: lat_deg, lon_deg
    end function scannav_geoid_height

    ! Attitude estimator of the C entries' sensor-path scenes (by value:
    ! SCANNAV_ATTITUDE_DESCRIBED or SCANNAV_ATTITUDE_SMOOTHER); returns the
    ! previous choice, or -1 for an unknown value (nothing changed).
    integer(c_int32_t) function scannav_set_attitude_estimator(estimator) &
        bind(C, name='scannav_set_attitude_estimator')
      import :: c_int32_t
      integer(c_int32_t), value :: estimator
    end function scannav_set_attitude_estimator
  end interface
end module scannav_geolocation
