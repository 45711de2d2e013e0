/*
 * Runs one presentation of the dictation sheet on top of a VoiceCapture it owns. Changes in the
 * capture are passed on as viewChanged, the shared notification behind the status line, the quoted
 * transcript and the Add button, whose values are computed when read. runAdd() stops the capture,
 * parses the final transcript, hands the result to the store and keeps the returned id;
 * refreshCard() looks that id up again when the store's tasks change. appear() and disappear()
 * mark the two ends of the presentation, and a dismissal still waiting is dropped after
 * disappear().
 */
#include "dictationsheetcontroller.h"

#include "capture/core/captureparser.h"
#include "model/blanks.h"
#include "model/environment.h"
#include "model/isodates.h"
#include "model/layouttext.h"
#include "model/recordsupport.h"
#include "store/store.h"

#include <QCoroTimer>
#include <QJSEngine>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// The static lives inside the function, so it is constructed at the first call, whatever the order
// of other static objects. The reference lets setVoiceFactory() assign to it.
DictationSheetController::VoiceFactory& voiceFactory()
{
    static DictationSheetController::VoiceFactory factory;
    return factory;
}

std::unique_ptr<VoiceCapture> makeVoice()
{
    const auto& factory = voiceFactory();
    return factory ? factory() : std::make_unique<VoiceCapture>();
}

} // namespace

DictationSheetController::DictationSheetController(QObject* parent)
    : DictationSheetController(makeVoice(), std::chrono::seconds(1), parent)
{ }

DictationSheetController::DictationSheetController(
    std::unique_ptr<VoiceCapture> voice, std::chrono::milliseconds second, QObject* parent)
    : QObject(parent)
    , m_voice(std::move(voice))
{
    m_second.setInterval(second);
    connect(&m_second, &QTimer::timeout, this, &DictationSheetController::tick);
    VoiceCapture* capture = m_voice.get();
    connect(capture, &VoiceCapture::transcriptChanged, this, &DictationSheetController::viewChanged);
    connect(capture, &VoiceCapture::errorMessageChanged, this, &DictationSheetController::viewChanged);
    connect(capture, &VoiceCapture::isRecordingChanged, this, [this] {
        // Runs at both ends of a recording: the count returns to 0, and the timer starts again
        // only when isRecording() is true.
        restartElapsed();
        Q_EMIT viewChanged();
    });
    // Every change of language starts listening afresh, listening or not.
    connect(capture, &VoiceCapture::languageChanged, this, [this] {
        Q_EMIT languageChanged();
        // The returned task is dropped; a QCoro coroutine runs on without it.
        m_voice->start();
    });
}

DictationSheetController::~DictationSheetController() = default;

void DictationSheetController::setVoiceFactory(VoiceFactory factory)
{
    voiceFactory() = std::move(factory);
}

QString DictationSheetController::statusLine(
    const QString& error, bool listening, int elapsed, bool created, const QString& transcript)
{
    // The first match wins: an error hides the listening time, and listening hides the created
    // state.
    if (!error.isEmpty())
        return error;
    if (listening)
        return tr("Listening… ") + elapsedText(elapsed);
    if (created)
        return {};
    return transcript.isEmpty() ? tr("Tap the mic and speak") : tr("Tap the mic to add more");
}

QString DictationSheetController::elapsedText(int seconds)
{
    // Without group separators 60000 seconds read "1000:00" and not "1,000:00". Minutes are not
    // carried into hours, so 3600 seconds give "60:00".
    QLocale locale = Environment::locale();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const int minutes = seconds / 60;
    const int rest = seconds % 60;
    // Seconds below ten get the locale's own zero in front: 65 splits into 1 and 5, which gives
    // "1:05" in Western digits.
    const QString secondsText = rest < 10 ? locale.zeroDigit() + locale.toString(rest) : locale.toString(rest);
    return locale.toString(minutes) + u':' + secondsText;
}

bool DictationSheetController::addEnabled(const QString& transcript, bool sending)
{
    return !sending && !Blanks::trimmed(transcript).isEmpty();
}

qreal DictationSheetController::addOpacity(const QString& transcript)
{
    // Tests for empty, not for blank: a transcript of one space is drawn at full opacity while
    // addEnabled() still refuses it.
    return transcript.isEmpty() ? 0.55 : 1;
}

qreal DictationSheetController::barHeight(int index, qreal level)
{
    static constexpr std::array weights{0.35, 0.7, 1.0, 0.6, 0.85, 0.3};
    if (index < 0 || index >= int(weights.size()))
        return 0;
    // The floor of 0.08 keeps the bars uneven in silence: at level 0 the bar at index 2 is 0.08 ×
    // 1.0 × 46 + 10 = 13.68 high, at level 0.5 it is 33.
    return std::max(0.08, level) * weights[std::size_t(index)] * 46 + 10;
}

QList<DictationSheetController::Chip> DictationSheetController::understoodChips(const TaskItem& task)
{
    QList<Chip> chips;
    if (const std::optional<QString> reminder = task.reminderLabel())
        chips.append({u"bell.fill"_s, {}, *reminder, ChipTone::Neutral});
    // A due date that parseDay() cannot read gives no chip. Each due status other than Later takes
    // the Soon tone.
    if (const std::optional<QDateTime> day = parseDay(task.dueDate)) {
        const ChipTone tone = task.dueStatus() == DueStatus::Later ? ChipTone::Neutral : ChipTone::Soon;
        chips.append({u"calendar"_s, {}, relativeDayLabel(*day, false), tone});
    }
    if (task.area == Area::Work)
        chips.append({{}, u"work"_s, tr("Work"), ChipTone::Neutral});
    else if (task.area == Area::Perso)
        chips.append({{}, u"personal"_s, tr("Personal"), ChipTone::Neutral});
    if (task.important)
        chips.append({u"flag.fill"_s, {}, tr("Flagged"), ChipTone::Soon});
    return chips;
}

QString DictationSheetController::languageLabel(const QString& language)
{
    // The names of the languages are shown as each language writes itself.
    return language == u"fr"_s ? u"Français"_s : u"English"_s;
}

void DictationSheetController::setStore(Store* store)
{
    if (m_store == store)
        return;
    // Without this the previous store would go on calling refreshCard() after it was replaced.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (store)
        connect(store, &Store::tasksChanged, this, &DictationSheetController::refreshCard);
    // The created task may be missing from the new store, or present only there, so the card is
    // looked up at once.
    refreshCard();
    Q_EMIT storeChanged();
}

void DictationSheetController::setArea(std::optional<Area> area)
{
    if (m_area == area)
        return;
    m_area = area;
    Q_EMIT areaChanged();
}

void DictationSheetController::setToday(bool today)
{
    if (m_today == today)
        return;
    m_today = today;
    Q_EMIT todayChanged();
}

// A string that names no dictation language is ignored. For a valid one, languageChanged comes
// back from the capture, and the constructor's connection restarts listening.
void DictationSheetController::setLanguage(const QString& language)
{
    if (const std::optional<VoiceLanguage> chosen = voiceLanguage(language))
        m_voice->setLanguage(*chosen);
}

QStringList DictationSheetController::languages() const
{
    QStringList names;
    for (const VoiceLanguage language : allVoiceLanguages)
        names.append(rawValue(language));
    return names;
}

QString DictationSheetController::statusLine() const
{
    return statusLine(
        m_voice->errorMessage(), m_voice->isRecording(), m_elapsed, !m_createdId.isEmpty(), m_voice->transcript());
}

QString DictationSheetController::quotedTranscript() const
{
    const QString transcript = m_voice->transcript();
    return transcript.isEmpty() ? QString() : u"“"_s + transcript + u"”"_s;
}

QString DictationSheetController::cancelLabel() const
{
    return m_createdId.isEmpty() ? tr("Cancel") : tr("Close");
}

void DictationSheetController::appear()
{
    m_presented = true;
    restartElapsed();
    m_voice->start();
}

void DictationSheetController::disappear()
{
    // An add still in its closing wait reads this flag, so no dismissRequested follows once the
    // sheet has gone.
    m_presented = false;
    m_voice->stop();
    m_second.stop();
}

void DictationSheetController::toggleListening()
{
    // While a start is still waiting, isRecording() is false, so a press then starts afresh
    // instead of stopping.
    if (m_voice->isRecording())
        m_voice->stop();
    else
        m_voice->start();
}

void DictationSheetController::cancel()
{
    m_voice->stop();
    Q_EMIT dismissRequested();
}

void DictationSheetController::add()
{
    // runAdd() checks neither condition itself. Once a task is created addShown() is false, so one
    // presentation does not add it twice through here.
    if (addShown() && addEnabled())
        runAdd();
}

QCoro::Task<> DictationSheetController::runAdd()
{
    // The controller can be destroyed at either co_await below. Locals survive in the coroutine,
    // members do not, so self is tested before members are used again.
    QPointer<DictationSheetController> self(this);
    // Stopping comes first because it takes the recogniser's final transcript, which is the text
    // read below.
    m_voice->stop();
    setSending(true);

    // The text is read, parsed and sent without a pause in between, so all three agree.
    const QString text = m_voice->transcript();
    const CaptureParser::Result parsed = CaptureParser(Environment::now(), Environment::timeZone()).parse(text);
    std::optional<QDateTime> remindAt = parsed.remindAt;
    // A time found in the sentence wins over the Today slot.
    if (!remindAt && m_today)
        remindAt = nextReminderSlot();
    QString createdId;
    if (m_store) {
        // An empty title lets the store title the task with the whole sentence. The capture
        // finishes in the store even when the sheet closes meanwhile.
        auto capturing = m_store->captureTask(
            text, u"voice"_s, m_area, remindAt, parsed.dueDate, parsed.repeatRule, std::optional<QString>(QString()));
        const CaptureOutcome outcome = co_await std::move(capturing);
        // The id the capture reports: a sync adding tasks meanwhile cannot be mistaken for it.
        createdId = outcome.id;
    }
    if (!self)
        co_return;
    setSending(false);
    setCreatedId(createdId);

    co_await QCoro::sleepFor(dismissDelay);
    // The sheet may have closed during the wait, with the controller deleted or only marked as
    // gone; both cases end silently.
    if (self && self->m_presented)
        Q_EMIT self->dismissRequested();
}

QVariant DictationSheetController::qmlArea() const
{
    return m_area ? QVariant(rawValue(*m_area)) : QVariant();
}

void DictationSheetController::setQmlArea(const QVariant& value)
{
    // A value that is not a string, such as undefined from QML, clears the area.
    setArea(value.typeId() == QMetaType::QString ? fromRawValue<Area>(value.toString()) : std::nullopt);
}

QVariantList DictationSheetController::qmlCardChips() const
{
    QVariantList chips;
    for (const Chip& chip : cardChips()) {
        chips.append(QVariantMap{
            {u"symbol"_s, chip.symbol}, {u"dot"_s, chip.dot}, {u"text"_s, chip.text}, {u"tone"_s, int(chip.tone)}});
    }
    return chips;
}

void DictationSheetController::setSending(bool sending)
{
    if (m_sending == sending)
        return;
    m_sending = sending;
    Q_EMIT sendingChanged();
    Q_EMIT viewChanged();
}

void DictationSheetController::setCreatedId(const QString& id)
{
    if (m_createdId == id)
        return;
    m_createdId = id;
    Q_EMIT createdIdChanged();
    Q_EMIT viewChanged();
    // The id alone shows no card. If the store does not hold the task yet, a later tasksChanged
    // runs this lookup again.
    refreshCard();
}

void DictationSheetController::restartElapsed()
{
    // Stopping first drops the part of a second already run, so a new recording begins with a full
    // interval.
    m_second.stop();
    if (m_elapsed != 0) {
        m_elapsed = 0;
        Q_EMIT elapsedChanged();
        Q_EMIT viewChanged();
    }
    if (m_voice->isRecording())
        m_second.start();
}

void DictationSheetController::tick()
{
    if (!m_voice->isRecording())
        return;
    ++m_elapsed;
    Q_EMIT elapsedChanged();
    Q_EMIT viewChanged();
}

void DictationSheetController::refreshCard()
{
    std::optional<Card> card;
    if (m_store && !m_createdId.isEmpty()) {
        const auto task = m_store->tasks().constFind(m_createdId);
        if (task != m_store->tasks().cend())
            card = Card{LayoutText::bounded(task->title), understoodChips(*task)};
    }
    // The card is rebuilt at each store change and compared by value, so changes to other tasks
    // emit nothing. If the task leaves the store, the card is empty here and disappears.
    if (card == m_card)
        return;
    m_card = std::move(card);
    Q_EMIT cardChanged();
}
