#pragma once

namespace tw {

// The executable started by the session bus for a client that creates one of its classes:
// runs the start routine as every start does, then serves "twSnipvault32.twSnip" and
// "twSnipvault32.QIexChange" under those bus names until no client holds an object of it (or,
// when no client comes, a short while after the start). Returns the process's exit status.
int runAutomationServer(int argc, char **argv);

} // namespace tw
