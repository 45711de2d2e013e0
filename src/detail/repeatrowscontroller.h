#pragma once

#include "model/repeatrule.h"
#include "model/taskitem.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class Store;

/// The repeat rows of the task detail for QML: the repeat row's value, the end of repeat with
/// its switch and picker, and the glue of the custom repeat sheet. Every change is written to
/// the shown task at once through the store. Days travel as "yyyy-MM-dd" text.
class RepeatRowsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Store* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString taskId READ taskId WRITE setTaskId NOTIFY taskIdChanged)
    /// The task's rule (a `RepeatRule`), or undefined.
    Q_PROPERTY(QVariant rule READ rule NOTIFY changed)
    Q_PROPERTY(bool hasRule READ hasRule NOTIFY changed)
    /// "Never" or the rule's summary.
    Q_PROPERTY(QString repeatLabel READ repeatLabel NOTIFY changed)
    /// Whether the end of repeat is set (and reads as a day).
    Q_PROPERTY(bool hasEndDate READ hasEndDate NOTIFY changed)
    /// The end of repeat as a relative day ("Tomorrow", "10 Jun"); empty without one.
    Q_PROPERTY(QString endLabel READ endLabel NOTIFY changed)
    Q_PROPERTY(QString endDay READ endDay NOTIFY changed)
    /// The earliest day the end-of-repeat picker offers: the anchor's day.
    Q_PROPERTY(QString minimumEndDay READ minimumEndDay NOTIFY changed)
    /// Whether the end-of-repeat picker is open: the page's state, kept across tasks.
    Q_PROPERTY(bool editingRepeatEnd READ editingRepeatEnd WRITE setEditingRepeatEnd NOTIFY editingRepeatEndChanged)

public:
    explicit RepeatRowsController(QObject* parent = nullptr);

    Store* store() const { return m_store; }
    void setStore(Store* store);
    QString taskId() const { return m_taskId; }
    void setTaskId(const QString& taskId);

    QVariant rule() const;
    bool hasRule() const;
    QString repeatLabel() const;
    bool hasEndDate() const;
    QString endLabel() const;
    QString endDay() const;
    QString minimumEndDay() const;
    bool editingRepeatEnd() const { return m_editingRepeatEnd; }
    void setEditingRepeatEnd(bool editing);

    /// Stores a rule picked in the menu, unchanged; undefined removes the repeat.
    Q_INVOKABLE void pickRepeat(const QVariant& rule);
    /// The end-of-repeat switch: on sets the end a month after the anchor, off removes it; the
    /// picker opens or closes with it.
    Q_INVOKABLE void setRepeatEnd(bool on);
    /// Ends the repeat on the picked "yyyy-MM-dd" day.
    Q_INVOKABLE void setRepeatUntil(const QString& day);
    /// What the custom sheet starts from: the task's rule, or weekly.
    Q_INVOKABLE QVariant editorRule() const;
    /// The custom sheet's anchor: the reminder, else the deadline's noon, else now.
    Q_INVOKABLE QDateTime editorAnchor() const;
    /// Stores the custom sheet's rule with the task's own end of repeat.
    Q_INVOKABLE void saveCustomRepeat(const QVariant& rule);

Q_SIGNALS:
    void storeChanged();
    void taskIdChanged();
    void changed();
    void editingRepeatEndChanged();

private:
    std::optional<TaskItem> task() const;
    void setRepeat(const std::optional<RepeatRule>& rule);

    QPointer<Store> m_store;
    QString m_taskId;
    bool m_editingRepeatEnd = false;
};
