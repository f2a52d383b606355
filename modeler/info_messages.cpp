/*
 * Prints and records the module's message boxes. The function table holds plain function pointers
 * with no object argument, so its entries call the static show, which finds the service through
 * activeMessages; the constructor sets that pointer and the destructor clears it.
 */
#include "modeler/info_messages.h"

#include "modeler/modeler_error.h"

namespace gc::modeler {

namespace {

InfoMessages* activeMessages = nullptr;

}  // namespace

InfoMessages::InfoMessages(std::ostream& out) : out_(out) {
  if (activeMessages) throw ModelerError("a message service is already active");
  activeMessages = this;
}

InfoMessages::~InfoMessages() {
  if (activeMessages == this) activeMessages = nullptr;
}

void InfoMessages::show(InfoMessage::Kind kind, const char* line1, const char* line2) {
  // An InfoMessages must be alive whenever the module calls the table.
  InfoMessages& self = *activeMessages;
  InfoMessage message{kind, line1 ? line1 : "", line2 ? line2 : ""};
  const char* prefix = kind == InfoMessage::Kind::kError     ? "error: "
                       : kind == InfoMessage::Kind::kWarning ? "warning: "
                                                             : "";
  self.out_ << prefix << message.line1 << '\n';
  if (!message.line2.empty()) self.out_ << message.line2 << '\n';
  self.out_.flush();
  self.shown_.push_back(std::move(message));
}

const GCMessageFuncs* InfoMessages::functions() const {
  // Static, so the pointer handed out outlives this object; the entries' order is info, error,
  // warning.
  static const GCMessageFuncs table = {
      [](const char* a, const char* b) { show(InfoMessage::Kind::kInfo, a, b); },
      [](const char* a, const char* b) { show(InfoMessage::Kind::kError, a, b); },
      [](const char* a, const char* b) { show(InfoMessage::Kind::kWarning, a, b); },
  };
  return &table;
}

}  // namespace gc::modeler
