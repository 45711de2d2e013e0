#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

class Store;

/// The server address form: edits the base URL that every later request is resolved against and
/// stores it under "serverURL". The field starts with the stored address (or the built-in one),
/// read once when the form is made; closing the form without saving discards the edit.
///
/// Two rules keep the sign-in token safe: an http address of another computer is refused (the
/// token would travel unencrypted), and moving a signed-in user to another server signs out first,
/// so the token never reaches a server that did not issue it.
class ServerFormController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    /// The address being edited.
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    /// Why the last save was refused; empty for none.
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    /// Saving the edited address would sign the user out (signed in, and another server).
    Q_PROPERTY(bool savingSignsOut READ savingSignsOut NOTIFY savingSignsOutChanged)

public:
    /// What `save()` did.
    enum class SaveResult
    {
        /// The address was stored; the form closes.
        Stored,
        /// Empty, unparsable or without a scheme: nothing was stored; the form closes.
        Ignored,
        /// An address that would carry the token in clear text: nothing was stored, `message` says
        /// why and the form stays open.
        Refused,
    };
    Q_ENUM(SaveResult)

    explicit ServerFormController(QObject* parent = nullptr);

    QString url() const { return m_url; }
    void setUrl(const QString& url);
    QString message() const { return m_message; }
    bool savingSignsOut() const;

    /// The store that is signed out before the server changes: `Store::shared()` unless another
    /// one is set (tests).
    Store* store() const;
    void setStore(Store* store);

    /// Puts the built-in address into the field; nothing is stored until Save.
    Q_INVOKABLE void useDefault();
    /// Stores the edited address when it is acceptable, then asks to close the form (except when
    /// it was refused).
    Q_INVOKABLE ServerFormController::SaveResult save();

    /// The URL the text stands for: blanks and tabs at its ends removed, parsed strictly, with a
    /// scheme; none otherwise.
    static std::optional<QUrl> parsedAddress(const QString& text);
    /// Whether a bearer token sent to `url` would travel unencrypted to another computer: plain
    /// http to a host outside 127.0.0.0/8, ::1 and "localhost".
    static bool exposesToken(const QUrl& url);
    /// Whether two addresses name the same server: the same scheme, host and port, a port left
    /// out being the scheme's default. The path and a trailing "/" do not count.
    static bool sameServer(const QUrl& a, const QUrl& b);

Q_SIGNALS:
    void urlChanged();
    void messageChanged();
    void savingSignsOutChanged();
    /// The form is done: the sheet closes, or the settings go back.
    void dismissRequested();

private:
    void setMessage(const QString& message);
    bool signedIn() const;
    bool changesServer(const QUrl& url) const;
    void watchStore();

    QString m_url;
    QString m_message;
    QPointer<Store> m_store;
    QMetaObject::Connection m_phaseConnection;
};
