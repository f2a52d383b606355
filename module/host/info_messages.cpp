/*
 * Forwards both lines to the host's info function, doing nothing while that is null.
 */
#include "host/info_messages.h"

#include "host/host_services.h"

namespace gc::host {

void showInformation(const char* line1, const char* line2) {
  const GCMessageFuncs* messages = hostServices().messages;
  if (messages && messages->info) messages->info(line1, line2);
}

}  // namespace gc::host
