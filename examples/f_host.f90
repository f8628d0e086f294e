! A gfortran host of the installed library: calls the trailing-underscore
! entries the way a Fortran host does, every argument by reference, and the
! geolocation through the installed module's bind(C) interface.

! The host's surface of the geolocation onto heights (a module procedure:
! c_funloc of an internal one would need an executable stack).
module f_host_surface
  use, intrinsic :: iso_c_binding, only: c_int32_t
  implicit none
contains
  ! Level ground 0 m above the ellipsoid; the status in user (0: go on).
  integer(c_int32_t) function surface(user, lat_deg, lon_deg, height_m, n) bind(C)
    use, intrinsic :: iso_c_binding, only: c_ptr, c_double, c_f_pointer
    type(c_ptr), value :: user
    integer(c_int32_t), value :: n
    real(c_double), intent(in) :: lat_deg(n), lon_deg(n)
    real(c_double), intent(out) :: height_m(n)
    integer(c_int32_t), pointer :: status
    call c_f_pointer(user, status)
    height_m = 0.0d0
    surface = status
    if (any(abs(lat_deg) > 90.0d0) .or. any(abs(lon_deg) > 180.0d0)) surface = 1
  end function surface
end module f_host_surface

program f_host
  use scannav_geolocation
  use f_host_surface
  use, intrinsic :: iso_c_binding, only: c_int32_t, c_funloc, c_loc
  implicit none
  integer(4) :: year, doy, month, dom, days
  real(8) :: sec, secs
  integer(2) :: code(4)
  integer(4) :: msec
  logical(1), external :: leapchk
  real(8), external :: earthsundist
  integer :: failures = 0
  real(4) :: blocks(35, 2)
  real(8) :: scan(3), lat(3, 2), lon(3, 2), zen(3, 2)
  integer(1) :: flags(3, 2)
  integer(4) :: nflagged
  integer(c_int32_t), target :: go_on = 0, stop_with = 5
  integer(c_int32_t) :: hstatus

  year = 2000; doy = 60
  call yd2ymd(year, doy, month, dom)
  if (month /= 2 .or. dom /= 29) call fail('yd2ymd 2000 60')

  year = 1999; month = 3; dom = 1
  call ymd2day(year, month, dom, doy)
  if (doy /= 60) call fail('ymd2day 1999 3 1')

  year = 1997; doy = 1; sec = 0.0d0; days = -1; secs = 0.0d0
  call ydsadd(year, doy, sec, days, secs)
  if (year /= 1996 .or. doy /= 366) call fail('ydsadd -1 day')

  code = 0_2
  call sctime(code, year, doy, msec)
  if (year /= 1993 .or. doy /= 13 .or. msec /= 0) call fail('sctime')

  year = 2100
  if (.not. leapchk(year)) call fail('leapchk 2100')

  doy = 185
  sec = 0.0d0
  if (abs(earthsundist(doy, sec) - 1.0167d0) > 5.0d-4) call fail('earthsundist 185')

  ! Two lines 800 km above (6378.137, 0, 0) looking down (row 1 = -x, row
  ! 3 = +y); the second flagged by flag_nav (word 28, integer 1).
  blocks = 0.0
  blocks(1, :) = 7178.137
  blocks(13, :) = -1.0
  blocks(18, :) = 1.0
  blocks(8, :) = 1.0
  blocks(28, 2) = transfer(1_4, 1.0)
  scan = [-10.0d0, 0.0d0, 10.0d0]
  nflagged = scannav_geolocate(blocks, 2, scan, npix=3, options=0, lat=lat, lon=lon, sat_zen=zen, &
                               pix_flags=flags)
  if (nflagged /= 3) call fail('scannav_geolocate count')
  if (abs(lat(2, 1)) > 1d-9 .or. abs(lon(2, 1)) > 1d-9 .or. abs(zen(2, 1)) > 1d-9) call fail('nadir pixel')
  if (.not. (lon(3, 1) > 0.0d0 .and. lon(1, 1) < 0.0d0)) call fail('scan direction')
  if (any(flags(:, 2) /= SCANNAV_PIX_LINE_UNUSABLE) .or. any(flags(:, 1) /= 0)) call fail('pix_flags')
  if (.not. all(lat(:, 2) /= lat(:, 2))) call fail('flagged line not NaN')
  ! On the geoid the nadir ray still meets the surface at (0, 0), whose
  ! geoid height is about 17 m; an undefined option bit is refused.
  if (scannav_geolocate(blocks, 2, scan, npix=3, options=SCANNAV_GEO_GEOID, lat=lat, lon=lon) /= 3) &
      call fail('geoid option')
  if (abs(lat(2, 1)) > 1d-9 .or. abs(lon(2, 1)) > 1d-9) call fail('nadir pixel on the geoid')
  if (abs(scannav_geoid_height(0.0d0, 0.0d0) - 17.2d0) > 0.5d0) call fail('scannav_geoid_height')
  if (scannav_geolocate(blocks, 2, scan, npix=3, options=8, lat=lat, lon=lon) &
      /= SCANNAV_GEO_ERR_OPTIONS) call fail('undefined option')
  ! The host's surface: level ground 0 m above the ellipsoid gives the
  ! ellipsoid's points; a surface that stops returns its own status.
  if (scannav_geolocate_heights(blocks, 2, scan, npix=3, options=0, heights=c_funloc(surface), user=c_loc(go_on), &
      heights_status=hstatus, lat=lat, lon=lon) /= 3 .or. hstatus /= 0) call fail('scannav_geolocate_heights')
  if (abs(lat(2, 1)) > 1d-9 .or. abs(lon(2, 1)) > 1d-9) call fail('nadir pixel on level ground')
  if (scannav_geolocate_heights(blocks, 2, scan, npix=3, options=0, heights=c_funloc(surface), &
      user=c_loc(stop_with), heights_status=hstatus, lat=lat, lon=lon) /= SCANNAV_GEO_ERR_STOPPED &
      .or. hstatus /= 5) call fail('heights that stop')

  if (failures /= 0) stop 1
  print '(a)', 'fortran host: ok'
contains
  subroutine fail(what)
    character(*), intent(in) :: what
    print '(2a)', 'failed: ', what
    failures = failures + 1
  end subroutine fail
end program f_host
