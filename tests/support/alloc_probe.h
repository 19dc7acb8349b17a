// Test-only replacement of the global operator new/delete that counts the
// allocations made while armed and can make one of them fail.
#ifndef VANTOREL_TESTS_SUPPORT_ALLOC_PROBE_H_
#define VANTOREL_TESTS_SUPPORT_ALLOC_PROBE_H_

// Starts counting; the allocation with index fail_at (0-based) throws
// std::bad_alloc. fail_at < 0 never fails.
void ArmAllocProbe(long fail_at);
void DisarmAllocProbe();
// Allocations attempted since ArmAllocProbe.
long AllocationsSeen();
// Allocations made since ArmAllocProbe and not freed yet.
long LiveAllocations();

// Stops counting for the lifetime of the object (for the fakes' own records).
class AllocProbePause {
 public:
  AllocProbePause();
  ~AllocProbePause();
  AllocProbePause(const AllocProbePause&) = delete;
  AllocProbePause& operator=(const AllocProbePause&) = delete;

 private:
  bool was_armed_;
};

#endif  // VANTOREL_TESTS_SUPPORT_ALLOC_PROBE_H_
