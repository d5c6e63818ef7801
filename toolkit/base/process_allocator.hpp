#pragma once

namespace tk {

// Sets the C allocator up for a long-running process that builds and drops
// large trees again and again (a frame's render nodes, an opened sheet's
// document). By default glibc hands the top of the heap back to the system as
// soon as some hundreds of kilobytes are free there, and the next build faults
// every page in again; blocks over 128 KB are mapped apart each time. Here up
// to 32 MB of free heap is kept, and blocks under 4 MB come from the heap.
// Called once, first thing in the host's main; the sheet reader's and codec's
// benches call it too, so that they measure what the app runs.
void configureProcessAllocator();

}  // namespace tk
