// The client code of wlr-layer-shell, generated at build time. Its C header
// names a parameter `namespace`, a C++ keyword, so every file of this
// backend includes it through here.
#ifndef GLIMMORA_PLATFORM_WAYLAND_LAYER_SHELL_PROTOCOL_H
#define GLIMMORA_PLATFORM_WAYLAND_LAYER_SHELL_PROTOCOL_H

#define namespace surface_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace

#endif
