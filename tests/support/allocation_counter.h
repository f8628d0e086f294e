// Counting of the test program's allocations: the global operator new and
// delete are replaced (tests/support/allocation_counter.cpp) by versions
// that count every allocation made on a thread while its `counting` is
// true.
#ifndef SCANNAV_TESTS_ALLOCATION_COUNTER_H
#define SCANNAV_TESTS_ALLOCATION_COUNTER_H

namespace scannav::test {

extern thread_local bool counting;
extern thread_local long allocations;

}  // namespace scannav::test

#endif  // SCANNAV_TESTS_ALLOCATION_COUNTER_H
