/*
 * Loads shared libraries on demand and looks up functions in them, holding one mutex over both the
 * table of libraries and the lookup, so that threads asking together load a module once.
 */
#include "platform/platformmodule.h"

#include <QHash>
#include <QLibrary>
#include <QLoggingCategory>
#include <QMutex>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcModules, "velnor.modules")

QMutex s_mutex;

// Never unloaded: objects the modules made may live until the process ends.
QLibrary* module(const QString& name)
{
    static QHash<QString, QLibrary*> modules;
    // A library that failed to load stays in the table, so later requests give null without
    // another attempt or log entry.
    QLibrary*& library = modules[name];
    if (!library) {
        library = new QLibrary(QStringLiteral(VELNOR_MODULE_DIR) + u"/libvelnor-"_s + name + u".so"_s);
        if (!library->load())
            qCWarning(lcModules, "%s", qPrintable(library->errorString()));
    }
    return library->isLoaded() ? library : nullptr;
}

} // namespace

QFunctionPointer PlatformModule::resolve(const char* name, const char* symbol)
{
    QMutexLocker locker(&s_mutex);
    QLibrary* library = module(QString::fromLatin1(name));
    if (!library)
        return nullptr;
    const QFunctionPointer function = library->resolve(symbol);
    if (!function)
        qCWarning(lcModules, "%s", qPrintable(library->errorString()));
    return function;
}
