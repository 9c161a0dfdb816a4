// The image types are also exported by the layer-document library, for the programs that load
// it. The library compiles its own copy of them with FL_EXPORT_IMAGE_TYPES defined; everywhere
// else (the editor, the tests) they are plain classes linked statically.
#pragma once

#if defined(FL_EXPORT_IMAGE_TYPES)
#if defined(_WIN32)
#define FL_IMAGE_API __declspec(dllexport)
#else
#define FL_IMAGE_API __attribute__((visibility("default")))
#endif
#else
#define FL_IMAGE_API
#endif
