// The image types are also exported by the layer-document library, for the programs that load
// it. The library compiles its own copy of them with FL_EXPORT_IMAGE_TYPES defined; everywhere
// else (the editor, the tests) they are plain classes linked statically.
//
// A class's export mark reaches only the members defined outside the class. The small members
// defined inside it carry FL_IMAGE_INLINE_API besides: in the library's copy that compiles them
// once out of line and exports them; everywhere else they stay plain inline functions.
#pragma once

#if defined(FL_EXPORT_IMAGE_TYPES)
#if defined(_WIN32)
// The compiler declares the type-information class itself when it first needs it, at the first
// class with virtual members; when that class is an exported one, the declaration takes the
// export mark along, and every type record the file emits afterwards is exported as well (those
// of the standard exceptions that a catch names among them). Declared here first, it is not.
#include <typeinfo>
#define FL_IMAGE_API __declspec(dllexport)
#define FL_IMAGE_INLINE_API __declspec(dllexport)
#else
#define FL_IMAGE_API __attribute__((visibility("default")))
#define FL_IMAGE_INLINE_API __attribute__((visibility("default"), used))
#endif
#else
#define FL_IMAGE_API
#define FL_IMAGE_INLINE_API
#endif
