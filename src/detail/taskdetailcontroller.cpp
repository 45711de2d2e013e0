/*
 * Keeps the title and notes being edited apart from the stored task, and writes quick changes such
 * as dates, area or delegation to the store at once. Store signals lead to refresh(), which takes
 * a new copy into m_task and, when a task comes into view, lets appear() load the editors and mark
 * it read. save() works out a patch from m_baseline, the editors and the stored task; it runs on a
 * task switch, in saveAndClose() and in the destructor. It must run before load() fills the
 * editors with another task, or the unsaved text is lost.
 */
#include "taskdetailcontroller.h"

#include "detail/core/assistanthandoff.h"
#include "model/blanks.h"
#include "model/environment.h"
#include "model/isodates.h"
#include "model/recordsupport.h"
#include "platform/urlopener.h"
#include "store/quickdate.h"
#include "store/storebinding.h"

#include <QSignalBlocker>

using namespace Qt::StringLiterals;

namespace {

// The names are those that JsonCodec::enumFromName() reads back in chooseArea() and setProgress(),
// so QML can compare and return the same text.
QString enumText(auto value)
{
    return QString::fromLatin1(JsonCodec::enumName(value));
}

QStringList chipLabels(const QList<QuickDate>& presets)
{
    QStringList labels;
    for (const QuickDate& preset : presets)
        labels.append(preset.label());
    return labels;
}

} // namespace

TaskDetailController::TaskDetailController(QObject* parent)
    : QObject(parent)
    , m_titlePages(new TextPages(titlePageSize, this))
    , m_notesPages(new TextPages(notesPageSize, this))
{
    // An edit of a page changes its stretch of the whole text; the rest stays as it was.
    connect(m_titlePages, &TextPages::textEdited, this, [this] {
        // Written straight to the editor copy: setTitle() would see a new text and push it back
        // into the pages being edited.
        m_editors.title = m_titlePages->text();
        Q_EMIT titleChanged();
    });
    connect(m_notesPages, &TextPages::textEdited, this, [this] {
        m_editors.notes = m_notesPages->text();
        Q_EMIT notesChanged();
    });
    // noteLinks() reads just the page on show, so turning the page changes the buttons without an
    // edit.
    connect(m_notesPages, &TextPages::pageChanged, this, &TaskDetailController::noteLinksChanged);
}

// Stores the last edits even when the page goes away without saveAndClose(). Only the store's
// connections to this object are cut, so other listeners still hear of the save.
TaskDetailController::~TaskDetailController()
{
    // The view around this object is being torn down: the save must not reach it.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    const QSignalBlocker quiet(this);
    save();
}

void TaskDetailController::setStore(Store* store)
{
    if (!rebindStore(m_store, store, this))
        return;
    if (m_store) {
        connect(m_store, &Store::tasksChanged, this, [this] { refresh(false); });
        connect(m_store, &Store::meChanged, this, [this] { refresh(false); });
        // The assistants and the assignee's name come from the member list, not from m_task;
        // refresh() would find no difference and stay silent.
        connect(m_store, &Store::membersChanged, this, &TaskDetailController::changed);
    }
    Q_EMIT storeChanged();
    // Forced, because the new store may hold an equal task. With a null store it clears m_task, so
    // the getters return their empty values.
    refresh(true);
}

void TaskDetailController::setTaskId(const QString& taskId)
{
    if (m_taskId == taskId)
        return;
    // The editors still hold the previous task's text: it receives its own edits.
    save();
    m_taskId = taskId;
    // While this signal is delivered, m_task is still the previous task; the getters follow with
    // changed() from refresh().
    Q_EMIT taskIdChanged();
    refresh(true);
}

std::optional<TaskItem> TaskDetailController::stored(const QString& id) const
{
    if (!m_store || id.isEmpty())
        return std::nullopt;
    const auto found = m_store->tasks().constFind(id);
    return found != m_store->tasks().cend() ? std::optional(*found) : std::nullopt;
}

void TaskDetailController::refresh(bool taskSwitched)
{
    // Must be read before the fields below are replaced, or the last check could not tell a task
    // that has just arrived from one already on show.
    const bool wasShown = exists();
    const std::optional<TaskItem> task = stored(m_taskId);
    const bool signedIn = m_store && m_store->me().has_value();
    const bool owner = m_store && TaskDetail::isOwner(m_store->me());
    // A change of another task leaves the page alone: with many tasks syncing, nothing here
    // is evaluated again.
    if (!taskSwitched && task == m_task && signedIn == m_signedIn && owner == m_owner)
        return;
    m_task = task;
    m_signedIn = signedIn;
    m_owner = owner;
    Q_EMIT changed();
    // noteLinks() also depends on the task's own link, so a changed task can alter the buttons
    // while the notes stay the same.
    Q_EMIT noteLinksChanged();
    if (exists() && (taskSwitched || !wasShown))
        appear();
}

// Runs only when the task exists. m_task is already set by then, so a tasksChanged() caused by
// markRead() finds the task shown and does not lead here again.
void TaskDetailController::appear()
{
    load(*m_task);
    m_store->markRead(m_task->id);
}

void TaskDetailController::load(const TaskItem& task)
{
    // The same task again keeps what the user typed; a synced change is not copied in.
    if (m_loadedId == task.id)
        return;
    m_loadedId = task.id;
    Q_EMIT loadedIdChanged();
    // The baseline is the text as loaded; savePatch() gets it beside the editors to tell the
    // user's edits from changes synced into the stored task.
    m_baseline = {task.title, task.notes};
    setTitle(task.title);
    setNotes(task.notes);
    setEditingReminder(false);
    setEditingDeadline(false);
}

void TaskDetailController::save()
{
    // The target is the loaded id, not m_taskId: after a switch to a task the store does not hold,
    // the editors still carry the earlier task's text.
    if (m_loadedId)
        saveTo(*m_loadedId);
}

void TaskDetailController::saveTo(const QString& id)
{
    const std::optional<TaskItem> task = stored(id);
    // The task may have been deleted since it was loaded; its edits are then dropped.
    if (!task)
        return;
    const bool owner = TaskDetail::isOwner(m_store->me());
    const JSONObject patch = TaskDetail::savePatch(m_baseline, m_editors, *task, owner);
    // task is a copy from before this update, so the checks below look in the patch for fields
    // just written and in the copy for fields that already matched. A title typed as "Buy milk "
    // matches a stored "Buy milk", as white space at the ends is ignored.
    if (!patch.isEmpty())
        m_store->update(id, patch);
    // An editor whose text is now the stored one counts as saved: a later synced change of that
    // field is not overwritten by it.
    if (patch.contains(u"title"_s) || Blanks::trimmedWhiteSpace(m_editors.title) == task->title)
        m_baseline.title = m_editors.title;
    // Notes are compared exactly, so one added space at the end counts as a difference. If neither
    // test holds, the baseline stays and the edit remains pending.
    if (patch.contains(u"notes"_s) || m_editors.notes == task->notes)
        m_baseline.notes = m_editors.notes;
}

void TaskDetailController::saveAndClose()
{
    save();
    Q_EMIT closeRequested();
}

void TaskDetailController::setTitle(const QString& title)
{
    if (m_editors.title == title)
        return;
    m_editors.title = title;
    m_titlePages->setText(title);
    Q_EMIT titleChanged();
}

void TaskDetailController::setNotes(const QString& notes)
{
    if (m_editors.notes == notes)
        return;
    m_editors.notes = notes;
    m_notesPages->setText(notes);
    Q_EMIT notesChanged();
}

void TaskDetailController::setEditingReminder(bool editing)
{
    if (m_editingReminder == editing)
        return;
    m_editingReminder = editing;
    Q_EMIT editingReminderChanged();
}

void TaskDetailController::setEditingDeadline(bool editing)
{
    if (m_editingDeadline == editing)
        return;
    m_editingDeadline = editing;
    Q_EMIT editingDeadlineChanged();
}

TaskDetail::Sections TaskDetailController::sections() const
{
    return exists() ? TaskDetail::sections(*m_task, m_owner) : TaskDetail::Sections{};
}

bool TaskDetailController::done() const
{
    return m_task && m_task->status == TaskStatus::Done;
}

QString TaskDetailController::area() const
{
    return m_task && m_task->area ? enumText(*m_task->area) : QString();
}

QString TaskDetailController::createdLabel() const
{
    return m_task ? TaskDetail::createdLabel(m_task->createdAt) : QString();
}

QVariant TaskDetailController::origin() const
{
    return m_task ? RecordSupport::toVariant(m_task->origin) : QVariant();
}

QVariant TaskDetailController::link() const
{
    return m_task ? RecordSupport::toVariant(m_task->link) : QVariant();
}

QString TaskDetailController::linkSummary() const
{
    return m_task && m_task->link ? TaskDetail::linkCardSummary(*m_task->link, m_task->aiSummary) : QString();
}

QVariantList TaskDetailController::noteLinks() const
{
    const std::optional<QString> own = m_task && m_task->link ? std::optional(m_task->link->url) : std::nullopt;
    QVariantList links;
    // The links of the page the editor shows: notes of any length give a bounded row of buttons.
    for (const QUrl& url : TaskDetail::noteLinks(m_notesPages->page(), own))
        links.append(QVariantMap{{u"url"_s, url.toString()}, {u"text"_s, TaskDetail::noteLinkText(url)}});
    return links;
}

std::optional<QDateTime> TaskDetailController::reminderDate() const
{
    return m_task ? parseISODate(m_task->remindAt) : std::nullopt;
}

std::optional<QDateTime> TaskDetailController::deadlineDate() const
{
    return m_task ? parseDay(m_task->dueDate) : std::nullopt;
}

QString TaskDetailController::reminderLabel() const
{
    return m_task ? m_task->reminderLabel().value_or(QString()) : QString();
}

bool TaskDetailController::reminderLate() const
{
    const auto at = reminderDate();
    // Strictly before now: a reminder due at this very instant is not late, nor is a missing one.
    return at && *at < Environment::now();
}

QString TaskDetailController::reminderDay() const
{
    const auto at = reminderDate();
    return at ? dayKey(*at) : QString();
}

int TaskDetailController::reminderHour() const
{
    const auto at = reminderDate();
    // The stored instant is turned into local time first: 07:30 UTC reads as hour 9 in a zone at
    // UTC+2. Without a reminder the picker starts at 9:00.
    return at ? at->toTimeZone(Environment::timeZone()).time().hour() : 9;
}

int TaskDetailController::reminderMinute() const
{
    const auto at = reminderDate();
    // The zone matters for minutes too: 07:30 UTC is 13:00 at UTC+5:30, which gives 0 here.
    return at ? at->toTimeZone(Environment::timeZone()).time().minute() : 0;
}

QString TaskDetailController::deadlineLabel() const
{
    return m_task ? TaskDetail::markLate(deadlineDayLabel(), m_task->dueStatus()) : QString();
}

QString TaskDetailController::deadlineDayLabel() const
{
    const auto due = deadlineDate();
    return due ? relativeDayLabel(*due, false) : QString();
}

bool TaskDetailController::deadlineOverdue() const
{
    return m_task && m_task->dueStatus() == DueStatus::Overdue;
}

QString TaskDetailController::deadlineDay() const
{
    const auto due = deadlineDate();
    return due ? dayKey(*due) : QString();
}

QStringList TaskDetailController::reminderChips()
{
    return chipLabels(QuickDate::reminderPresets());
}

QStringList TaskDetailController::deadlineChips()
{
    return chipLabels(QuickDate::deadlinePresets());
}

QVariantList TaskDetailController::assistants() const
{
    QVariantList list;
    if (!m_store)
        return list;
    for (const Member& member : m_store->assistants())
        list.append(QVariantMap{{u"id"_s, member.id}, {u"name"_s, member.name}});
    return list;
}

QString TaskDetailController::assigneeName() const
{
    if (!m_store || !m_task || !m_task->assigneeId)
        return {};
    const auto member = m_store->members().constFind(*m_task->assigneeId);
    // An assignee missing from the member list has an empty name, although assigneeId() still
    // returns the id.
    return member != m_store->members().cend() ? member->name : QString();
}

QString TaskDetailController::assigneeId() const
{
    return m_task ? m_task->assigneeId.value_or(QString()) : QString();
}

QString TaskDetailController::progress() const
{
    return enumText(m_task && m_task->delegationStatus ? *m_task->delegationStatus : DelegationStatus::Todo);
}

void TaskDetailController::setReminder(const std::optional<QDateTime>& at)
{
    // m_task is left alone here; the getters show the new value once tasksChanged() makes
    // refresh() read it back.
    if (exists())
        m_store->setReminder(m_task->id, at);
}

void TaskDetailController::setDueDate(const std::optional<QDateTime>& date)
{
    if (exists())
        m_store->setDueDate(m_task->id, date);
}

void TaskDetailController::update(const JSONObject& patch)
{
    if (exists())
        m_store->update(m_task->id, patch);
}

void TaskDetailController::setReminderEnabled(bool on)
{
    setReminder(on ? std::optional(TaskDetail::switchOnDate(9)) : std::nullopt);
}

void TaskDetailController::setDeadlineEnabled(bool on)
{
    setDueDate(on ? std::optional(TaskDetail::switchOnDate(12)) : std::nullopt);
}

void TaskDetailController::applyReminderChip(int index)
{
    // The index counts in the order of reminderChips(), which is built from the same presets. The
    // date is worked out at the tap, not when the chips were drawn.
    const QList<QuickDate> presets = QuickDate::reminderPresets();
    if (index >= 0 && index < presets.size())
        setReminder(presets.at(index).date());
}

void TaskDetailController::applyDeadlineChip(int index)
{
    const QList<QuickDate> presets = QuickDate::deadlinePresets();
    if (index >= 0 && index < presets.size())
        setDueDate(presets.at(index).date());
}

void TaskDetailController::pickReminderDay(const QString& day)
{
    const QDate date = QDate::fromString(day, u"yyyy-MM-dd"_s);
    if (!date.isValid())
        return;
    // Moving the day keeps the time: a reminder at 14:30 stays at 14:30, and a first one gets
    // 9:00.
    const QTime time(reminderHour(), reminderMinute());
    setReminder(QDateTime(date, time, Environment::timeZone()));
}

void TaskDetailController::pickReminderTime(int hour, int minute)
{
    const auto at = reminderDate();
    const QTime time(hour, minute);
    // A time needs a day to belong to, so without a reminder nothing is set; 25:00 is refused as
    // invalid.
    if (!at || !time.isValid())
        return;
    // The day is the local one: a reminder at 23:30 UTC is already on the next day at UTC+2, and
    // that day is kept.
    setReminder(QDateTime(at->toTimeZone(Environment::timeZone()).date(), time, Environment::timeZone()));
}

void TaskDetailController::pickDeadlineDay(const QString& day)
{
    const QDate date = QDate::fromString(day, u"yyyy-MM-dd"_s);
    // Noon lies far from both ends of the day, so a small shift of the clock does not move the
    // deadline to another date.
    if (date.isValid())
        setDueDate(QDateTime(date, QTime(12, 0), Environment::timeZone()));
}

void TaskDetailController::chooseArea(const QString& area)
{
    const auto chosen = JsonCodec::enumFromName<Area>(area.toStdString());
    // The present area goes in with the tapped one, so chosenArea() decides what is stored; an
    // unknown name is ignored.
    if (exists() && chosen)
        m_store->setArea(m_task->id, TaskDetail::chosenArea(m_task->area, *chosen));
}

void TaskDetailController::setFlag(bool important)
{
    update(TaskDetail::flagPatch(important));
}

void TaskDetailController::delegateTo(const QVariant& memberId)
{
    // An undefined from QML arrives as an invalid variant and null as a null one; either removes
    // the assignee.
    update(TaskDetail::assigneePatch(
        memberId.isValid() && !memberId.isNull() ? std::optional(memberId.toString()) : std::nullopt));
}

void TaskDetailController::setProgress(const QString& status)
{
    if (const auto chosen = JsonCodec::enumFromName<DelegationStatus>(status.toStdString()))
        update(TaskDetail::progressPatch(*chosen));
}

void TaskDetailController::toggleDone()
{
    if (exists())
        m_store->toggleDone(m_task->id);
}

void TaskDetailController::deleteTask()
{
    if (!exists())
        return;
    // Once the store no longer holds the task, a later save() finds nothing under its id and
    // writes nothing.
    m_store->deleteTask(m_task->id);
    Q_EMIT closeRequested();
}

void TaskDetailController::toggleFlag()
{
    if (exists())
        setFlag(!m_task->important);
}

void TaskDetailController::moveToToday()
{
    // Changes the reminder alone; the deadline stays as it is.
    setReminder(nextReminderSlot());
}

void TaskDetailController::askAssistant()
{
    if (exists())
        openInAssistant(*m_task, *m_store);
}

void TaskDetailController::completeAndClose()
{
    if (!exists())
        return;
    // Taken before toggleDone(), whose tasksChanged() can make refresh() replace m_task with the
    // new status. Closing depends on the status the user saw.
    const TaskStatus shown = m_task->status;
    m_store->toggleDone(m_task->id);
    if (TaskDetail::closesAfterComplete(shown))
        Q_EMIT closeRequested();
}

bool TaskDetailController::openNoteLink(const QString& url)
{
    // Links in notes may be web or mail addresses, whereas openLinkCard() lets only web ones
    // through.
    return UrlOpener::shared()->open(QUrl(url), UrlOpener::Allow::WebAndMail);
}

bool TaskDetailController::openLinkCard()
{
    if (!m_task || !m_task->link)
        return false;
    const QUrl url(m_task->link->url);
    return url.isValid() && UrlOpener::shared()->open(url, UrlOpener::Allow::Web);
}
