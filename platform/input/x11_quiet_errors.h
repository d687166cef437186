#pragma once

// X errors on the input facility's own connections (a paste requestor that
// went away, a window gone between two requests) are traced and ignored
// instead of ending the process; errors on any other connection go to the
// handler that was installed before.

typedef struct _XDisplay Display;

namespace kestry::platform {

void AddQuietDisplay(Display* display);
void RemoveQuietDisplay(Display* display);

}  // namespace kestry::platform
