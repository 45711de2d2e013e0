#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class Store;

/// The invitation form of the settings' Team section: a name (which starts as "Zelvie") and an
/// e-mail address, sent trimmed to the server; after a success the new assistant is synced into
/// the store before the outcome shows, and only the e-mail field is emptied. The state lives as
/// long as the sheet; an invitation under way finishes even when the sheet closes.
class InviteController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    /// An invitation is under way (until its outcome shows, which after a success includes the sync).
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    /// The outcome of the latest invitation, verbatim; empty until the first one ends.
    Q_PROPERTY(QString result READ result NOTIFY resultChanged)
    Q_PROPERTY(bool canInvite READ canInvite NOTIFY canInviteChanged)
    /// The account's assistants, by name: [{id, name, email}], following the store.
    Q_PROPERTY(QVariantList assistants READ assistants NOTIFY assistantsChanged)

public:
    /// What the server answered: the invitation e-mail went out or not, or the request failed.
    enum class Outcome
    {
        Emailed,
        NotEmailed,
        Failed,
    };

    explicit InviteController(QObject* parent = nullptr);

    /// Not busy, an "@" in the e-mail address, and a name that is not blank once trimmed.
    static bool canInvite(const QString& name, const QString& email, bool busy);
    /// The outcome's text, with the name as typed.
    static QString resultText(Outcome outcome, const QString& name);

    /// The store synced after an invitation: `Store::shared()` unless another one is set (tests).
    Store* store() const;
    void setStore(Store* store);

    QString name() const { return m_name; }
    void setName(const QString& name);
    QString email() const { return m_email; }
    void setEmail(const QString& email);
    bool busy() const { return m_busy; }
    QString result() const { return m_result.value_or(QString()); }
    const std::optional<QString>& outcomeText() const { return m_result; }
    bool canInvite() const { return canInvite(m_name, m_email, m_busy); }
    QVariantList assistants() const;

    /// The invite button: ignored unless `canInvite`.
    Q_INVOKABLE void invite();
    /// Sends the invitation, then (after a success) awaits the store's sync and shows the outcome.
    QCoro::Task<> sendInvitation();

Q_SIGNALS:
    void nameChanged();
    void emailChanged();
    void busyChanged();
    void resultChanged();
    void canInviteChanged();
    void assistantsChanged();

private:
    void setBusy(bool busy);
    void setResult(const QString& result);
    void updateCanInvite();
    void watchStore();

    QPointer<Store> m_store;
    QMetaObject::Connection m_membersConnection;
    QString m_name;
    QString m_email;
    bool m_busy = false;
    std::optional<QString> m_result;
    bool m_canInvite = false;
};
