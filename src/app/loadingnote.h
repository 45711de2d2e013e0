#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class Store;

/// The line under the loading screen's spinner: what a start that cannot finish waits for. Follows
/// the store.
class LoadingNote : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Store* store READ store WRITE setStore NOTIFY storeChanged)
    /// Empty while the start is simply under way.
    Q_PROPERTY(QString text READ text NOTIFY changed)

public:
    explicit LoadingNote(QObject* parent = nullptr);

    /// `waitingForServer`: a sign-in is stored, there is no user to show and the server does not
    /// answer. `localDataDamaged`: the local data could not be read.
    static QString text(bool waitingForServer, bool localDataDamaged);

    Store* store() const { return m_store; }
    void setStore(Store* store);
    QString text() const;

Q_SIGNALS:
    void storeChanged();
    void changed();

private:
    QPointer<Store> m_store;
};
