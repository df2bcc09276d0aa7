#pragma once
// Every allocation through the global operator new, counted: a binary that links
// tests/support/CountingAllocator.cpp replaces the global allocation functions with ones that
// count, so a test or a benchmark can say how many allocations a piece of work made.
namespace kestrel::testing {

// Allocations made in this process so far (every form of operator new and new[]).
long AllocationCount();

}  // namespace kestrel::testing
