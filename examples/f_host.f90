! A gfortran host of the installed library: calls the trailing-underscore
! entries the way a Fortran host does, every argument by reference.
program f_host
  implicit none
  integer(4) :: year, doy, month, dom, days
  real(8) :: sec, secs
  integer(2) :: code(4)
  integer(4) :: msec
  logical(1), external :: leapchk
  real(8), external :: earthsundist
  integer :: failures = 0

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

  if (failures /= 0) stop 1
  print '(a)', 'fortran host: ok'
contains
  subroutine fail(what)
    character(*), intent(in) :: what
    print '(2a)', 'failed: ', what
    failures = failures + 1
  end subroutine fail
end program f_host
