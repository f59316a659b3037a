#ifndef GLIMMORA_PLATFORM_EMBEDDED_RESOURCES_H
#define GLIMMORA_PLATFORM_EMBEDDED_RESOURCES_H

#include <cstddef>

// One RCDATA resource compiled into the executable.
struct EmbeddedResource {
    const char* name;
    const unsigned char* bytes;
    size_t size;
};

extern const EmbeddedResource embeddedResources[];
extern const size_t embeddedResourceCount;

#endif
