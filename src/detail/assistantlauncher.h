#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

/// The hand-off to the outside assistant for QML, as the singleton `AssistantHandoff`: the task
/// detail's and the reader's "Ask Claude" buttons call `openInAssistant` with a task id.
class AssistantLauncher : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AssistantHandoff)
    QML_SINGLETON

public:
    static AssistantLauncher* create(QQmlEngine*, QJSEngine*);

    /// Hands the stored task to the assistant; nothing for an id that is not stored.
    Q_INVOKABLE void openInAssistant(const QString& taskId) const;

private:
    explicit AssistantLauncher(QObject* parent = nullptr);
};
