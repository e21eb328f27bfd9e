#pragma once

namespace quorvane {

// Whether a stop of this process would be kept: false for an orphaned
// process group, which nothing could continue (the kernel drops such a stop
// for its own suspend key).
bool stopWouldBeKept();

}  // namespace quorvane
