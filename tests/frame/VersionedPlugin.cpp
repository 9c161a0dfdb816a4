// The stand-in plug-in's one export, so that the library is a library like the real ones.
extern "C" __declspec(dllexport) void PluginMain() {}
