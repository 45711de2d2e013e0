#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class Store;

/// The footer card of the sidebar: the signed-in user's name with a two-letter avatar, and the
/// sync state. Follows the user and the store's online flag.
class SidebarFooter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Store* store READ store WRITE setStore NOTIFY storeChanged)
    /// The user's name, verbatim; empty when nobody is signed in.
    Q_PROPERTY(QString name READ name NOTIFY changed)
    /// The avatar's text: the name's first two characters, upper-cased.
    Q_PROPERTY(QString avatarText READ avatarText NOTIFY changed)
    Q_PROPERTY(bool online READ online NOTIFY changed)
    /// "synced" or "offline".
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    /// Why the edits cannot be saved, shown for as long as the snapshot writes fail; else empty.
    Q_PROPERTY(QString saveProblemText READ saveProblemText NOTIFY changed)
    /// That the start could not read some local data, until the user dismisses it; else empty.
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY changed)

public:
    explicit SidebarFooter(QObject* parent = nullptr);

    /// The first two characters of `name` as the reader sees them (so an accent or an emoji stays
    /// whole), upper-cased; whatever they are, a space included.
    static QString avatarText(const QString& name);
    static QString statusText(bool online);
    static QString saveProblemText(int problem);
    static QString noticeText(bool localDataDamaged);

    Store* store() const { return m_store; }
    void setStore(Store* store);

    QString name() const;
    QString avatarText() const { return avatarText(name()); }
    bool online() const;
    QString statusText() const { return statusText(online()); }
    QString saveProblemText() const;
    QString noticeText() const;
    /// The user has read the notice.
    Q_INVOKABLE void dismissNotice();

Q_SIGNALS:
    void storeChanged();
    void changed();

private:
    QPointer<Store> m_store;
};
