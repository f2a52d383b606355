/*
 * Walks an array of pointer-sized words and files each hint in the panel model. parseHints cuts
 * the array into hints by the counts packed into the codes, without regard to their meaning; apply
 * then reads the arguments as the code demands.
 */
#include "modeler/panel_hints.h"

namespace gc::modeler {

namespace {

std::string text(std::intptr_t word) {
  const char* s = reinterpret_cast<const char*>(word);
  return s ? s : "";
}

std::vector<ControlId> ids(const std::vector<std::intptr_t>& words) {
  return {words.begin(), words.end()};
}

void apply(const OtherHint& hint, PanelModel& panel) {
  const auto& a = hint.arguments;
  const auto id = [&](std::size_t k) { return static_cast<ControlId>(a[k]); };
  switch (hint.code) {
    case GC_HINT_LABEL:
      // Id 0 stands for the panel itself, so its label is the title.
      if (id(0) == 0) {
        panel.title = text(a[1]);
      } else {
        panel.labels[id(0)] = text(a[1]);
      }
      return;
    case GC_HINT_GROUP:
      panel.groups.push_back({id(0), ids(hint.list)});
      return;
    case GC_HINT_TABS:
      panel.tabs.push_back({id(0), ids(hint.list)});
      return;
    case GC_HINT_DIVIDER_AFTER:
      panel.dividersAfter.push_back(id(0));
      return;
    case GC_HINT_CHOICE_LIST: {
      // The argument is one null-terminated array of strings.
      std::vector<std::string>& items = panel.choices[id(0)];
      // A second list for the same control replaces the first, whereas groups, tabs and rules add
      // up.
      items.clear();
      for (const char* const* item = reinterpret_cast<const char* const*>(a[1]); item && *item; ++item) {
        items.emplace_back(*item);
      }
      return;
    }
    case GC_HINT_RANGE:
      panel.ranges[id(0)] = {a[1], a[2], a[3]};
      return;
    case GC_HINT_BUTTON_HANDLER:
      panel.buttons[id(0)] = reinterpret_cast<GCPanelButtonFunc>(a[1]);
      return;
    case GC_HINT_DESTROY_HANDLER:
      panel.destroyHandler = reinterpret_cast<GCPanelDestroyFunc>(a[0]);
      return;
    case GC_HINT_ENABLE_MESSAGE:
      panel.enableRules.push_back({id(0), text(a[1]), ids(hint.list)});
      return;
    default:
      // An unknown code has already had its words split off, so the next hint is still read from
      // the right place.
      panel.otherHints.push_back(hint);
  }
}

}  // namespace

void parseHints(const GCPanelHint* hints, PanelModel& panel) {
  if (!hints) return;
  const GCPanelHint* word = hints;
  while (*word != GC_HINT_END) {
    OtherHint hint;
    hint.code = *word++;
    const auto fixed = static_cast<std::size_t>(GC_HINT_FIXED_ARGS(hint.code));
    hint.arguments.assign(word, word + fixed);
    word += fixed;
    if (GC_HINT_HAS_LIST(hint.code)) {
      while (*word != 0) hint.list.push_back(*word++);
      // Left in place, this 0 would be taken for the end of the hints.
      ++word;  // the list's 0
    }
    apply(hint, panel);
  }
}

}  // namespace gc::modeler
