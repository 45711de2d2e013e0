/*
 * Looks a task up by id in the shared store and passes it to the free function that opens the
 * assistant; an unknown id ends there.
 */
#include "assistantlauncher.h"

#include "detail/core/assistanthandoff.h"
#include "store/store.h"

#include <QJSEngine>

AssistantLauncher::AssistantLauncher(QObject* parent)
    : QObject(parent)
{ }

AssistantLauncher* AssistantLauncher::create(QQmlEngine*, QJSEngine*)
{
    static AssistantLauncher* const launcher = new AssistantLauncher;
    // With C++ ownership stated, a QML engine does not delete this static object when the engine
    // goes away.
    QJSEngine::setObjectOwnership(launcher, QJSEngine::CppOwnership);
    return launcher;
}

void AssistantLauncher::openInAssistant(const QString& taskId) const
{
    const Store* store = Store::shared();
    const auto task = store->tasks().constFind(taskId);
    if (task != store->tasks().cend())
        ::openInAssistant(*task, *store);
}
