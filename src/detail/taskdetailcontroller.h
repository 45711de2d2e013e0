#pragma once

#include "detail/core/taskdetail.h"
#include "detail/textpages.h"
#include "model/taskitem.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class Store;

/// The task detail page for QML: which task it shows and whether it still exists, the title and
/// notes editors with their save points, the optional sections, the header's meta line, the note
/// links and the link card, the reminder and deadline rows, the tag card, the progress and the
/// action bar. The editors' texts live here, so a save can still run when the page's items are
/// already gone (the page saves when it is destroyed). Every other control writes the store at
/// once, one change per action.
class TaskDetailController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Store* store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString taskId READ taskId WRITE setTaskId NOTIFY taskIdChanged)

    /// The task is stored and somebody is signed in; otherwise the page reads "Task deleted".
    Q_PROPERTY(bool exists READ exists NOTIFY changed)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY changed)
    /// The whole texts of the editors. The editors themselves show the pages of these texts, so
    /// that a title or notes of any length never reach a view whole.
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY notesChanged)
    Q_PROPERTY(TextPages* titlePages READ titlePages CONSTANT)
    Q_PROPERTY(TextPages* notesPages READ notesPages CONSTANT)
    /// The task whose title and notes were last copied into the editors.
    Q_PROPERTY(QString loadedId READ loadedId NOTIFY loadedIdChanged)
    Q_PROPERTY(bool editingReminder READ editingReminder WRITE setEditingReminder NOTIFY editingReminderChanged)
    Q_PROPERTY(bool editingDeadline READ editingDeadline WRITE setEditingDeadline NOTIFY editingDeadlineChanged)

    Q_PROPERTY(bool done READ done NOTIFY changed)
    Q_PROPERTY(bool important READ important NOTIFY changed)

    Q_PROPERTY(bool showsOriginCard READ showsOriginCard NOTIFY changed)
    Q_PROPERTY(bool showsLinkCard READ showsLinkCard NOTIFY changed)
    Q_PROPERTY(bool showsScheduleCards READ showsScheduleCards NOTIFY changed)
    Q_PROPERTY(bool showsReadOnlyDeadline READ showsReadOnlyDeadline NOTIFY changed)
    Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY changed)

    /// "work", "perso" or "" for an untagged task.
    Q_PROPERTY(QString area READ area NOTIFY changed)
    /// "created yesterday"; empty when the creation time does not read.
    Q_PROPERTY(QString createdLabel READ createdLabel NOTIFY changed)

    /// The task's origin (an `Origin`), or undefined.
    Q_PROPERTY(QVariant origin READ origin NOTIFY changed)
    /// The task's link preview (a `LinkPreview`), or undefined.
    Q_PROPERTY(QVariant link READ link NOTIFY changed)
    Q_PROPERTY(QString linkSummary READ linkSummary NOTIFY changed)
    /// The links of the notes as typed: [{url, text}].
    Q_PROPERTY(QVariantList noteLinks READ noteLinks NOTIFY noteLinksChanged)

    Q_PROPERTY(bool hasReminder READ hasReminder NOTIFY changed)
    Q_PROPERTY(QString reminderLabel READ reminderLabel NOTIFY changed)
    /// The reminder's time has passed, whatever the task's status.
    Q_PROPERTY(bool reminderLate READ reminderLate NOTIFY changed)
    Q_PROPERTY(QString reminderDay READ reminderDay NOTIFY changed)
    Q_PROPERTY(int reminderHour READ reminderHour NOTIFY changed)
    Q_PROPERTY(int reminderMinute READ reminderMinute NOTIFY changed)
    Q_PROPERTY(bool hasDeadline READ hasDeadline NOTIFY changed)
    /// The deadline's relative day, followed by " · late" when it is overdue.
    Q_PROPERTY(QString deadlineLabel READ deadlineLabel NOTIFY changed)
    /// The deadline's relative day alone (the assistant's read-only row).
    Q_PROPERTY(QString deadlineDayLabel READ deadlineDayLabel NOTIFY changed)
    Q_PROPERTY(bool deadlineOverdue READ deadlineOverdue NOTIFY changed)
    Q_PROPERTY(QString deadlineDay READ deadlineDay NOTIFY changed)
    Q_PROPERTY(QStringList reminderChips READ reminderChips CONSTANT)
    Q_PROPERTY(QStringList deadlineChips READ deadlineChips CONSTANT)

    /// The assistants a task can be delegated to, by name: [{id, name}].
    Q_PROPERTY(QVariantList assistants READ assistants NOTIFY changed)
    /// The assignee's name; empty when unassigned or unknown (the row then reads "Nobody").
    Q_PROPERTY(QString assigneeName READ assigneeName NOTIFY changed)
    /// The assignee's id, whoever it is; empty when unassigned (the menu marks "Nobody").
    Q_PROPERTY(QString assigneeId READ assigneeId NOTIFY changed)
    /// The delegation status's raw value; "todo" when there is none.
    Q_PROPERTY(QString progress READ progress NOTIFY changed)

public:
    explicit TaskDetailController(QObject* parent = nullptr);
    /// The page disappearing is a save point.
    ~TaskDetailController() override;

    Store* store() const { return m_store; }
    void setStore(Store* store);
    QString taskId() const { return m_taskId; }
    void setTaskId(const QString& taskId);

    bool exists() const { return m_task.has_value() && m_signedIn; }
    bool isOwner() const { return m_owner; }
    QString title() const { return m_editors.title; }
    void setTitle(const QString& title);
    QString notes() const { return m_editors.notes; }
    void setNotes(const QString& notes);
    TextPages* titlePages() const { return m_titlePages; }
    TextPages* notesPages() const { return m_notesPages; }
    /// The most of a title and of notes an editor lays out at once.
    static constexpr qsizetype titlePageSize = 400;
    static constexpr qsizetype notesPageSize = 10000;
    QString loadedId() const { return m_loadedId.value_or(QString()); }
    bool editingReminder() const { return m_editingReminder; }
    void setEditingReminder(bool editing);
    bool editingDeadline() const { return m_editingDeadline; }
    void setEditingDeadline(bool editing);

    bool done() const;
    bool important() const { return m_task && m_task->important; }
    bool showsOriginCard() const { return sections().originCard; }
    bool showsLinkCard() const { return sections().linkCard; }
    bool showsScheduleCards() const { return sections().scheduleCards; }
    bool showsReadOnlyDeadline() const { return sections().readOnlyDeadline; }
    bool showsProgress() const { return sections().progress; }
    QString area() const;
    QString createdLabel() const;
    QVariant origin() const;
    QVariant link() const;
    QString linkSummary() const;
    QVariantList noteLinks() const;
    bool hasReminder() const { return reminderDate().has_value(); }
    QString reminderLabel() const;
    bool reminderLate() const;
    QString reminderDay() const;
    int reminderHour() const;
    int reminderMinute() const;
    bool hasDeadline() const { return deadlineDate().has_value(); }
    QString deadlineLabel() const;
    QString deadlineDayLabel() const;
    bool deadlineOverdue() const;
    QString deadlineDay() const;
    static QStringList reminderChips();
    static QStringList deadlineChips();
    QVariantList assistants() const;
    QString assigneeName() const;
    QString assigneeId() const;
    QString progress() const;

    /// Writes the edited title and notes of the loaded task (see `TaskDetail::savePatch`): at
    /// most one store change, none when nothing was edited.
    Q_INVOKABLE void save();
    /// The header's close button and Escape: saves, then asks the host to close.
    Q_INVOKABLE void saveAndClose();

    /// The date rows' switches: on sets tomorrow at 09:00 (reminder) or the next day's noon
    /// (deadline); off clears the date.
    Q_INVOKABLE void setReminderEnabled(bool on);
    Q_INVOKABLE void setDeadlineEnabled(bool on);
    /// A quick-date chip, its date computed now.
    Q_INVOKABLE void applyReminderChip(int index);
    Q_INVOKABLE void applyDeadlineChip(int index);
    /// The reminder picker: a day keeps the time, a time keeps the day.
    Q_INVOKABLE void pickReminderDay(const QString& day);
    Q_INVOKABLE void pickReminderTime(int hour, int minute);
    Q_INVOKABLE void pickDeadlineDay(const QString& day);

    /// The tag control: choosing the current tag removes it.
    Q_INVOKABLE void chooseArea(const QString& area);
    Q_INVOKABLE void setFlag(bool important);
    /// An assistant's id, or undefined for "Nobody".
    Q_INVOKABLE void delegateTo(const QVariant& memberId);
    /// A delegation status's raw value; written even when it is the current one.
    Q_INVOKABLE void setProgress(const QString& status);

    /// The completion circle beside the title: toggles, the page stays.
    Q_INVOKABLE void toggleDone();
    /// The action bar.
    Q_INVOKABLE void deleteTask();
    Q_INVOKABLE void toggleFlag();
    Q_INVOKABLE void moveToToday();
    Q_INVOKABLE void askAssistant();
    /// Completes or reopens; closes the page only when the task as shown was not done.
    Q_INVOKABLE void completeAndClose();

    /// Opens a note link (web or mail) or the link card's page (web only) through the guarded
    /// opener; any other scheme is refused.
    Q_INVOKABLE bool openNoteLink(const QString& url);
    Q_INVOKABLE bool openLinkCard();

Q_SIGNALS:
    void storeChanged();
    void taskIdChanged();
    void changed();
    void titleChanged();
    void notesChanged();
    void noteLinksChanged();
    void loadedIdChanged();
    void editingReminderChanged();
    void editingDeadlineChanged();
    /// The page asks its host to close it (the inspector clears its selection).
    void closeRequested();

private:
    TaskDetail::Sections sections() const;
    std::optional<QDateTime> reminderDate() const;
    std::optional<QDateTime> deadlineDate() const;
    std::optional<TaskItem> stored(const QString& id) const;
    /// Reads the shown task and the user again; a task that has just become visible appears.
    void refresh(bool taskSwitched);
    void appear();
    void load(const TaskItem& task);
    void saveTo(const QString& id);
    void setReminder(const std::optional<QDateTime>& at);
    void setDueDate(const std::optional<QDateTime>& date);
    void update(const JSONObject& patch);

    QPointer<Store> m_store;
    QString m_taskId;
    std::optional<TaskItem> m_task;
    bool m_signedIn = false;
    bool m_owner = false;
    TaskDetail::Editors m_editors;
    /// What the editors held when the task was loaded or last saved.
    TaskDetail::Editors m_baseline;
    TextPages* m_titlePages;
    TextPages* m_notesPages;
    std::optional<QString> m_loadedId;
    bool m_editingReminder = false;
    bool m_editingDeadline = false;
};
