#pragma once

#include "capture/core/voicecapture.h"
#include "model/area.h"
#include "model/taskitem.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqml.h>
#include <chrono>
#include <functional>
#include <optional>

class Store;

/// The speech capture as QML sees it (made by the dictation sheet, never in QML).
struct VoiceCaptureForeign
{
    Q_GADGET
    QML_FOREIGN(VoiceCapture)
    QML_NAMED_ELEMENT(VoiceCapture)
    QML_UNCREATABLE("made by the dictation sheet")
};

/// The dictation sheet's state and actions for one presentation: it listens from the moment the
/// sheet appears, shows the transcript, and on Add parses the sentence, creates the task through
/// the store with the source "voice", shows what it understood for 1.1 s and asks to be closed.
class DictationSheetController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(Store* store READ store WRITE setStore NOTIFY storeChanged)
    /// The tag of the new task: "work", "perso", or undefined.
    Q_PROPERTY(QVariant area READ qmlArea WRITE setQmlArea NOTIFY areaChanged)
    /// Opened over the Today list: a sentence without a time gets the next reminder slot.
    Q_PROPERTY(bool today READ today WRITE setToday NOTIFY todayChanged)
    /// The speech capture of this presentation.
    Q_PROPERTY(VoiceCapture* voice READ voice CONSTANT)
    /// "fr" or "en"; choosing one starts listening afresh.
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    /// The language options in their order, and their labels.
    Q_PROPERTY(QStringList languages READ languages CONSTANT)

    /// While Add waits for the capture.
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    /// The id of the task this sheet created; empty until then.
    Q_PROPERTY(QString createdId READ createdId NOTIFY createdIdChanged)
    /// Whole seconds of the current listening.
    Q_PROPERTY(int elapsed READ elapsed NOTIFY elapsedChanged)

    Q_PROPERTY(QString statusLine READ statusLine NOTIFY viewChanged)
    /// The status line shows a failed start (drawn in the late colour).
    Q_PROPERTY(bool statusIsError READ statusIsError NOTIFY viewChanged)
    /// The transcript between quotation marks, or empty while there is none (the hint shows).
    Q_PROPERTY(QString quotedTranscript READ quotedTranscript NOTIFY viewChanged)
    Q_PROPERTY(bool addShown READ addShown NOTIFY viewChanged)
    Q_PROPERTY(bool addEnabled READ addEnabled NOTIFY viewChanged)
    Q_PROPERTY(qreal addOpacity READ addOpacity NOTIFY viewChanged)
    /// "Cancel", or "Close" once the task is created.
    Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY viewChanged)

    /// The understood card: shown once the created task is in the store.
    Q_PROPERTY(bool cardShown READ cardShown NOTIFY cardChanged)
    Q_PROPERTY(QString cardTitle READ cardTitle NOTIFY cardChanged)
    /// [{symbol, dot ("work", "personal" or ""), text, tone (MetaChip's tone)}]
    Q_PROPERTY(QVariantList cardChips READ qmlCardChips NOTIFY cardChanged)

public:
    /// The tones of a chip, in MetaChip's order.
    enum class ChipTone
    {
        Neutral,
        Late,
        Soon,
        Delegate,
    };
    Q_ENUM(ChipTone)

    /// One chip of the understood card.
    struct Chip
    {
        QString symbol;
        /// The palette colour of the dot ("work", "personal"), or empty for none.
        QString dot;
        QString text;
        ChipTone tone = ChipTone::Neutral;
        friend bool operator==(const Chip&, const Chip&) = default;
    };

    /// Builds the speech capture of each presentation; tests and the gallery give fakes.
    using VoiceFactory = std::function<std::unique_ptr<VoiceCapture>()>;

    static constexpr std::chrono::milliseconds dismissDelay{1100};

    explicit DictationSheetController(QObject* parent = nullptr);
    /// With its own speech capture and the length of a second (tests shorten it).
    DictationSheetController(
        std::unique_ptr<VoiceCapture> voice, std::chrono::milliseconds second, QObject* parent = nullptr);
    ~DictationSheetController() override;

    /// Replaces how sheets made from QML get their speech capture; empty restores the default.
    static void setVoiceFactory(VoiceFactory factory);

    /// The status line: the error; "Listening… m:ss"; nothing once created; else a hint to tap.
    static QString statusLine(
        const QString& error, bool listening, int elapsed, bool created, const QString& transcript);
    /// Seconds as minutes and seconds, in the locale's digits: 7 → "0:07", 65 → "1:05".
    static QString elapsedText(int seconds);
    /// Add works once the transcript holds more than spaces and tabs, and not while sending.
    static bool addEnabled(const QString& transcript, bool sending);
    /// Dimmed only while nothing at all was heard.
    static qreal addOpacity(const QString& transcript);
    /// The height of level bar `index` (0 to 5) at `level`.
    Q_INVOKABLE static qreal barHeight(int index, qreal level);
    /// The chips the understood card shows for the task.
    static QList<Chip> understoodChips(const TaskItem& task);
    Q_INVOKABLE static QString languageLabel(const QString& language);

    Store* store() const { return m_store; }
    void setStore(Store* store);
    std::optional<Area> area() const { return m_area; }
    void setArea(std::optional<Area> area);
    bool today() const { return m_today; }
    void setToday(bool today);
    VoiceCapture* voice() const { return m_voice.get(); }
    QString language() const { return rawValue(m_voice->language()); }
    void setLanguage(const QString& language);
    QStringList languages() const;
    bool sending() const { return m_sending; }
    QString createdId() const { return m_createdId; }
    int elapsed() const { return m_elapsed; }

    QString statusLine() const;
    bool statusIsError() const { return !m_voice->errorMessage().isEmpty(); }
    QString quotedTranscript() const;
    bool addShown() const { return m_createdId.isEmpty(); }
    bool addEnabled() const { return addEnabled(m_voice->transcript(), m_sending); }
    qreal addOpacity() const { return addOpacity(m_voice->transcript()); }
    QString cancelLabel() const;
    bool cardShown() const { return m_card.has_value(); }
    QString cardTitle() const { return m_card ? m_card->title : QString(); }
    QList<Chip> cardChips() const { return m_card ? m_card->chips : QList<Chip>(); }

    /// The sheet has appeared: listening starts.
    Q_INVOKABLE void appear();
    /// The sheet has gone, however it closed: listening stops and no dismissal follows.
    Q_INVOKABLE void disappear();
    /// The microphone button.
    Q_INVOKABLE void toggleListening();
    /// Cancel or Close: listening stops and the sheet asks to be closed. An add under way still
    /// creates its task.
    Q_INVOKABLE void cancel();
    /// Add (or Return while Add is shown and enabled).
    Q_INVOKABLE void add();
    /// The add as a job the caller can wait for; it ends after the dismissal.
    QCoro::Task<> runAdd();

Q_SIGNALS:
    void storeChanged();
    void areaChanged();
    void todayChanged();
    void languageChanged();
    void sendingChanged();
    void createdIdChanged();
    void elapsedChanged();
    void viewChanged();
    void cardChanged();
    /// The sheet should close this presentation.
    void dismissRequested();

private:
    struct Card
    {
        QString title;
        QList<Chip> chips;
        friend bool operator==(const Card&, const Card&) = default;
    };

    QVariant qmlArea() const;
    void setQmlArea(const QVariant& value);
    QVariantList qmlCardChips() const;
    void setSending(bool sending);
    void setCreatedId(const QString& id);
    void restartElapsed();
    void tick();
    void refreshCard();

    std::unique_ptr<VoiceCapture> m_voice;
    QPointer<Store> m_store;
    std::optional<Area> m_area;
    bool m_today = false;
    bool m_sending = false;
    QString m_createdId;
    int m_elapsed = 0;
    QTimer m_second;
    std::optional<Card> m_card;
    /// False once the sheet has gone: a late dismissal must not close a newer presentation.
    bool m_presented = true;
};
