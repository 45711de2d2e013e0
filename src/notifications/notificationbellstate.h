#pragma once

#include "nextturn.h"
#include "store/duerule.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class Store;

/// What the bell tells: the unread notifications of the feed plus the due tasks. Recounted once
/// per turn of the event loop however many store changes arrived in it.
class NotificationBellState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Store* store READ store WRITE setStore NOTIFY storeChanged)
    /// The full count, also the bell's accessible value.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString symbol READ symbol NOTIFY countChanged)
    /// The badge's number, capped at 99; empty when nothing waits.
    Q_PROPERTY(QString badge READ badge NOTIFY countChanged)

public:
    explicit NotificationBellState(QObject* parent = nullptr);

    Store* store() const { return m_store; }
    void setStore(Store* store);
    int count() const { return m_count; }
    QString symbol() const;
    QString badge() const;

    /// Counts now instead of at the next turn of the event loop.
    void recount();

Q_SIGNALS:
    void storeChanged();
    void countChanged();

private:
    void updateCount();

    QPointer<Store> m_store;
    // The due tasks, followed write by write rather than read afresh at every change.
    DueTally m_due;
    int m_count = 0;
    NextTurn m_recount{this, [this] { updateCount(); }};
};
