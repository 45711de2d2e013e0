#pragma once

#include <QFunctionPointer>

/// The parts of the Linux layers that pull in large libraries of their own (the desktop's task
/// store through libecal, dictation through Qt Multimedia and pocketsphinx) are modules loaded
/// when first used, so that a start loads none of those libraries. Each module offers its objects
/// through one factory function of C linkage.
namespace PlatformModule {

/// The function `symbol` of the module `name` (libvelnor-NAME.so in the build's module folder),
/// loading the module on first use and keeping it for the life of the process. Null when the
/// module or the function is missing; the reason is logged. Any thread.
QFunctionPointer resolve(const char* name, const char* symbol);

/// The factory `symbol` of the module `name` as a function of type `Factory`, or null.
template <typename Factory> Factory factory(const char* name, const char* symbol)
{
    return reinterpret_cast<Factory>(resolve(name, symbol));
}

} // namespace PlatformModule
