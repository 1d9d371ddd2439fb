#pragma once

namespace tw {

class ClassRegistry;
struct AddinServices;

// Registers the public classes of the add-in's type library: "twSnipvault32.twSnip" and
// "twSnipvault32.QIexChange".
void registerAddinClasses(ClassRegistry &registry, AddinServices &services);

} // namespace tw
