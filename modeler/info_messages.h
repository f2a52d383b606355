#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "module/host/plugin_interface.h"

namespace gc::modeler {

// One message box the module showed.
struct InfoMessage {
  enum class Kind { kInfo, kError, kWarning } kind = Kind::kInfo;
  std::string line1;
  std::string line2;
};

// InfoMessages: the "Info Messages 2" service.
//
// Each box is kept and printed on the given stream as its two lines (a second
// line that is empty or missing is left out; error and warning boxes carry
// their kind in front). One service is active at a time.
class InfoMessages {
 public:
  explicit InfoMessages(std::ostream& out);
  InfoMessages(const InfoMessages&) = delete;
  InfoMessages& operator=(const InfoMessages&) = delete;
  ~InfoMessages();

  const GCMessageFuncs* functions() const;
  const std::vector<InfoMessage>& shown() const { return shown_; }

 private:
  static void show(InfoMessage::Kind kind, const char* line1, const char* line2);

  std::ostream& out_;
  std::vector<InfoMessage> shown_;
};

}  // namespace gc::modeler
