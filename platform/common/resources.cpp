// RCDATA resources on Linux: the masks are compiled into the executable as
// byte arrays (see cmake/EmbedResources.cmake), so the program needs no file
// beside it and runs from any working directory.
#include <windows.h>

#include <strings.h>

#include "platform/common/embedded_resources.h"

namespace {

bool isRcdataType(LPCSTR type) {
    return IS_INTRESOURCE(type) &&
           reinterpret_cast<UINT_PTR>(type) == reinterpret_cast<UINT_PTR>(RT_RCDATA);
}

const EmbeddedResource* asEntry(HRSRC resource) {
    return reinterpret_cast<const EmbeddedResource*>(resource);
}

}  // namespace

// Every module shares the one table, as the executable is the only module.
// Names compare without regard to case, as Win32 resource names do; numbered
// names are never in the table.
HRSRC FindResourceA(HMODULE, LPCSTR name, LPCSTR type) {
    if (name == nullptr || IS_INTRESOURCE(name) || !isRcdataType(type)) {
        return nullptr;
    }
    for (size_t i = 0; i < embeddedResourceCount; ++i) {
        if (strcasecmp(embeddedResources[i].name, name) == 0) {
            return reinterpret_cast<HRSRC>(const_cast<EmbeddedResource*>(&embeddedResources[i]));
        }
    }
    return nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
    return resource == nullptr ? 0 : static_cast<DWORD>(asEntry(resource)->size);
}

// The bytes are already in memory: loading and locking both give their address.
HGLOBAL LoadResource(HMODULE, HRSRC resource) {
    return resource == nullptr ? nullptr : const_cast<unsigned char*>(asEntry(resource)->bytes);
}

LPVOID LockResource(HGLOBAL resource) { return resource; }
