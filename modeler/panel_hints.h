#pragma once

#include "modeler/panel_model.h"

namespace gc::modeler {

// Reads a hint list into the panel model.
//
// A hint list is an array of pointer-sized words: a hint code, its
// arguments, and 0 after the last hint. The low seven bits of a code are the
// number of fixed arguments; with bit 7 set a list ending in 0 follows them.
// Known codes fill the model (title and labels, groups, tab sets, dividers,
// choice lists, ranges, button and destroy handlers, enable rules); any other
// code is kept as an OtherHint. The list must be well formed: every code is
// followed by its arguments and every list by its 0.
void parseHints(const GCPanelHint* hints, PanelModel& panel);

}  // namespace gc::modeler
