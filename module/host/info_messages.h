#pragma once

namespace gc::host {

// Shows the host's information box with two lines of text. Skipped when the
// host gave no message service.
void showInformation(const char* line1, const char* line2);

}  // namespace gc::host
