// The loadable module is the shell library linked whole; the descriptor it
// exports is defined in shell/module_descriptor.cpp.
