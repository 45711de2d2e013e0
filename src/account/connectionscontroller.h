#pragma once

#include "model/connection.h"
#include "model/emailclient.h"
#include "model/origin.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <exception>

class Store;

/// The settings' Connections section: the connected Gmail and Slack accounts as the store lists
/// them, connecting (the server's page opens in the browser), disconnecting, fetching starred
/// items now, and the mail client that starred e-mails open in. A failed connect request is the
/// one failure shown, in place of the footer, until the next connect press.
class ConnectionsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    /// One entry per connection, in the store's order: {id, provider ("gmail" or "slack"),
    /// symbol, account, synced ("Synced …", or empty when the time of the last fetch does not read),
    /// tintLight, tintDark}.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    /// The mail-client picker shows with at least one Gmail connection.
    Q_PROPERTY(bool showMailPicker READ showMailPicker NOTIFY rowsChanged)
    /// "Fetch starred items now" shows with at least one connection.
    Q_PROPERTY(bool showFetch READ showFetch NOTIFY rowsChanged)
    /// "superhuman" or "gmail", kept under "emailClient".
    Q_PROPERTY(QString emailClient READ emailClient WRITE setEmailClient NOTIFY emailClientChanged)
    /// The picker's options in order: [{value, text}].
    Q_PROPERTY(QVariantList emailClients READ emailClients CONSTANT)
    /// The last failed connect request's text; empty for none.
    Q_PROPERTY(QString connectError READ connectError NOTIFY connectErrorChanged)
    /// `connectError` when there is one, else the section's usual text.
    Q_PROPERTY(QString footer READ footer NOTIFY connectErrorChanged)

public:
    /// What a connection row shows.
    struct Row
    {
        QString id;
        Origin::Provider provider = Origin::Provider::Gmail;
        QString symbol;
        QString account;
        /// "Synced " and the last fetch relative to now; empty when it is absent or does not read.
        QString synced;
        friend bool operator==(const Row&, const Row&) = default;
    };

    explicit ConnectionsController(QObject* parent = nullptr);

    static QList<Row> rows(const QList<Connection>& connections, const QDateTime& now);
    static bool showMailPicker(const QList<Connection>& connections);
    static bool showFetch(const QList<Connection>& connections) { return !connections.isEmpty(); }
    /// `moment` against `reference` in words, as the settings tell the time of the last fetch: the
    /// largest whole calendar unit in the user's time zone ("3 hours ago", "in 2 weeks"), a
    /// neighbouring day, week, month or year by its name ("yesterday", "last week"), "now" under a
    /// second.
    static QString relativeTime(const QDateTime& moment, const QDateTime& reference);
    /// The footer's text for a failed connect request.
    static QString connectErrorText(const std::exception& error);
    /// "This connection isn’t set up on the server yet." or "Starred Gmail messages and …".
    static QString footer(const QString& connectError);

    /// The store the section reads and acts on: `Store::shared()` unless another one is set (tests).
    Store* store() const;
    void setStore(Store* store);

    QVariantList rows() const;
    bool showMailPicker() const;
    bool showFetch() const;
    QString emailClient() const { return EmailClientSetting::rawValue(m_emailClient); }
    /// Stores "superhuman" or "gmail" at once; any other text changes nothing.
    void setEmailClient(const QString& client);
    QVariantList emailClients() const;
    QString connectError() const { return m_connectError; }
    QString footer() const { return footer(m_connectError); }

    /// "Connect Gmail…" ("gmail") or "Connect Slack…" ("slack"): clears the error at once, then
    /// asks the server for the provider's page and opens it. Every press sends its own request.
    Q_INVOKABLE void connectProvider(const QString& provider);
    QCoro::Task<> startConnection(Origin::Provider provider);
    /// "Disconnect": asks the server to drop the connection (a failure is ignored), then reloads
    /// the connections in every case.
    Q_INVOKABLE void disconnectAccount(const QString& id);
    QCoro::Task<> removeConnection(QString id);
    /// "Fetch starred items now": the server fetches, then the store syncs. Shows nothing.
    Q_INVOKABLE void fetchStarredNow();

Q_SIGNALS:
    void rowsChanged();
    void emailClientChanged();
    void connectErrorChanged();

private:
    void watchStore();
    void setConnectError(const QString& error);

    QPointer<Store> m_store;
    QList<QMetaObject::Connection> m_storeConnections;
    EmailClient m_emailClient;
    QString m_connectError;
};
