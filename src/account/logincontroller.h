#pragma once

#include "model/me.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <exception>
#include <optional>
#include <utility>

class Store;

/// The state and steps of the sign-in screen: the e-mail step asks the server to send a code, the
/// code step exchanges it for a token and hands the session to the store. Each request goes
/// through an `APIClient` built at that moment from the stored server address, without a token.
///
/// The state lives as long as the screen: a new screen starts in the e-mail step with empty fields.
class LoginController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    /// The e-mail field, as typed.
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    /// The code field, as typed.
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(Step step READ step NOTIFY stepChanged)
    /// A request is under way.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    /// The message under the field; empty for none.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    /// The server address form is presented.
    Q_PROPERTY(bool showServer READ showServer WRITE setShowServer NOTIFY showServerChanged)
    /// The line under the heading: what the step asks for.
    Q_PROPERTY(QString prompt READ prompt NOTIFY promptChanged)
    /// The title of the submit button while no request is under way.
    Q_PROPERTY(QString submitTitle READ submitTitle NOTIFY stepChanged)
    /// "Server: " and the host (with its port) of the stored server address, read afresh whenever
    /// the form closes.
    Q_PROPERTY(QString serverLine READ serverLine NOTIFY serverLineChanged)

public:
    enum class Step
    {
        /// Ask for the address.
        Email,
        /// Ask for the code.
        Code,
    };
    Q_ENUM(Step)

    /// What a failed request shows; every failure is one of these.
    enum class Failure
    {
        /// The server refused the code (401 to the code exchange).
        InvalidCode,
        /// Any other answer outside 2xx, no answer at all, or an answer that does not decode.
        Unreachable,
        /// The code was accepted but the keyring did not take the token (locked, or its prompt was
        /// refused): without it nothing can be sent, so the sign-in does not complete.
        Keyring,
    };
    Q_ENUM(Failure)

    explicit LoginController(QObject* parent = nullptr);

    QString email() const { return m_email; }
    void setEmail(const QString& email);
    QString code() const { return m_code; }
    void setCode(const QString& code);
    Step step() const { return m_step; }
    bool busy() const { return m_busy; }
    QString error() const { return m_error; }
    bool showServer() const { return m_showServer; }
    void setShowServer(bool show);
    QString prompt() const;
    QString submitTitle() const;
    QString serverLine() const;

    /// The store that receives the session: `Store::shared()` unless another one is set (tests).
    Store* store() const;
    void setStore(Store* store);

    /// Sends the step's request and applies its outcome. Never throws.
    QCoro::Task<> submit();
    /// Starts `submit()` without waiting for it: what the button and Return in the field do. Also
    /// while a request is under way; both then finish in the order their answers come.
    Q_INVOKABLE void startSubmit();
    /// Back to the e-mail step with the address kept, the code and the message cleared.
    Q_INVOKABLE void useAnotherEmail();
    Q_INVOKABLE void showServerForm();

    // The outcomes of a request, as `submit()` applies them.

    /// The code request was answered: `devCode` (a text, or null when the answer had none) fills
    /// the code field, and the code step opens.
    Q_INVOKABLE void codeRequested(const QVariant& devCode);
    /// A request failed: its message is shown; the step and the fields stay as they are.
    Q_INVOKABLE void requestFailed(LoginController::Failure failure);

    /// The text with the spaces (any space separator) and tabs at its ends removed; line breaks stay.
    static QString trimmedAddress(const QString& text);
    /// How the session is named on the server: the platform, "Linux".
    static QString deviceLabel();
    /// The kind of failure a request ended with.
    static Failure classify(const std::exception_ptr& failure);
    /// The user text of a failure, in the current UI language.
    static QString message(Failure failure);
    /// "Server: " followed by the host of `url` in its percent-encoded form and its port when the
    /// address names one ("127.0.0.1:8765", "[::1]:8765"); nothing when it has no host. A user
    /// name or password in the address is never shown.
    static QString serverLine(const QUrl& url);

Q_SIGNALS:
    void emailChanged();
    void codeChanged();
    void stepChanged();
    void busyChanged();
    void errorChanged();
    void showServerChanged();
    void promptChanged();
    void serverLineChanged();

private:
    void setStep(Step step);
    void setBusy(bool busy);
    void setError(const QString& error);

    QString m_email;
    QString m_code;
    Step m_step = Step::Email;
    bool m_busy = false;
    QString m_error;
    bool m_showServer = false;
    QPointer<Store> m_store;

    // A session the server granted but the keyring did not take. The server spends a code once, so
    // trying the same code again takes this session instead of asking the server.
    struct UnsavedSession
    {
        QString address;
        QString code;
        std::pair<QString, Me> session;
    };
    std::optional<UnsavedSession> m_unsaved;
};
