#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <algorithm>
#include <memory>

class MicrophoneAccess;
class NotificationCenter;
class PushRegistrar;
class SpeechRecognition;

/// The three first-run pages: welcome, notifications, dictation. Keeps only the page number and
/// the busy flag; persists nothing and never reads the store. The view calls `pressPrimary()` and
/// `pressSecondary()`; when the last page is done, `finish()` is emitted once.
class OnboardingController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    /// The page shown: 0 welcome, 1 notifications, 2 (or any other number) dictation.
    Q_PROPERTY(int page READ page NOTIFY pageChanged)
    /// A permission request is under way; both buttons are disabled meanwhile.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    /// `finish()` has been emitted; nothing reacts any more.
    Q_PROPERTY(bool finished READ isFinished NOTIFY finishedChanged)
    Q_PROPERTY(Kind kind READ kind NOTIFY pageChanged)
    /// The number of page dots.
    Q_PROPERTY(int pageCount READ pageCount CONSTANT)
    /// The index of the highlighted dot and the page view shown (the dictation page for any page past it).
    Q_PROPERTY(int shownPage READ shownPage NOTIFY pageChanged)
    /// Whether the buttons take presses (and Return presses the primary one).
    Q_PROPERTY(bool interactive READ isInteractive NOTIFY interactiveChanged)

public:
    enum class Kind
    {
        Welcome,
        Notifications,
        Dictation,
    };
    Q_ENUM(Kind)

    /// The colour of a tile or a page icon; the view resolves it for the appearance.
    enum class Tint
    {
        SystemRed,
        SystemOrange,
        Accent,
        Delegate,
    };
    Q_ENUM(Tint)

    struct Row
    {
        QString symbol;
        Tint tint = Tint::Accent;
        QString title;
        QString text;
        friend bool operator==(const Row&, const Row&) = default;
    };

    /// What one page shows.
    struct Content
    {
        QString title;
        QString subtitle;
        /// The page icon's symbol; empty on the welcome page, which shows the logo instead.
        QString symbol;
        Tint tint = Tint::Accent;
        /// The rows of the page's card; empty when the page has no card.
        QList<Row> rows;
        QString primaryTitle;
        /// The text of the second button; empty when the page has none.
        QString secondaryTitle;
        friend bool operator==(const Content&, const Content&) = default;
    };

    /// What the first-run pages ask the system through.
    struct Services
    {
        /// The application's notification centre; without one the request counts as failed.
        QPointer<NotificationCenter> notifications;
        /// Without one, the push registrar of the notification centre.
        std::shared_ptr<PushRegistrar> push;
        /// Without one, this machine's microphone.
        std::shared_ptr<MicrophoneAccess> microphone;
        /// Without one, this machine's speech recogniser.
        std::shared_ptr<SpeechRecognition> speech;
    };

    static constexpr int welcomePage = 0;
    static constexpr int notificationsPage = 1;
    static constexpr int dictationPage = 2;

    explicit OnboardingController(QObject* parent = nullptr);
    ~OnboardingController() override;

    /// The services every controller made afterwards starts with; set once by the composition root.
    static void setDefaultServices(Services services);
    void setServices(Services services);

    static Kind kindOf(int page);
    static Content content(Kind kind);
    /// The rows of the welcome card.
    static QList<Row> features();
    /// The rows of the notifications card.
    static QList<Row> reasonRows();

    int page() const { return m_page; }
    bool busy() const { return m_busy; }
    bool isFinished() const { return m_finished; }
    Kind kind() const { return kindOf(m_page); }
    int pageCount() const { return 3; }
    int shownPage() const { return std::clamp(m_page, welcomePage, dictationPage); }
    bool isInteractive() const { return !m_busy && !m_finished; }

    /// The texts, symbols and rows of a page, for QML: {title, subtitle, symbol, tint, rows: [{symbol,
    /// tint, title, text}], primaryTitle, secondaryTitle}.
    Q_INVOKABLE QVariantMap pageContent(int page) const;

    /// The primary button (and Return): Continue, Allow notifications or Allow the microphone.
    /// Ignored while busy or once finished.
    Q_INVOKABLE void pressPrimary();
    /// "Not now": on to the dictation page, or finish. Ignored while busy or once finished.
    Q_INVOKABLE void pressSecondary();

    /// The next page, with the page transition (the view animates every page change).
    Q_INVOKABLE void advance();
    void next();
    /// Marks the page busy and runs `step`, which clears the flag itself.
    void runBusy(QCoro::Task<> (OnboardingController::*step)());
    /// Asks for notification permission; when granted, starts the push registration without
    /// waiting for it. Then moves on to the dictation page, whatever the answer.
    QCoro::Task<> allowNotifications();
    /// Asks for the microphone, then for speech recognition, then finishes, whatever the answers.
    QCoro::Task<> allowMicrophone();

Q_SIGNALS:
    void pageChanged();
    void busyChanged();
    void finishedChanged();
    void interactiveChanged();
    /// The last page is done; emitted once.
    void finish();

private:
    void setBusy(bool busy);
    void complete();

    Services m_services;
    int m_page = welcomePage;
    bool m_busy = false;
    bool m_finished = false;
};
