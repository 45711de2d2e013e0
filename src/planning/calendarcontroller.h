#pragma once

#include "model/calendarevent.h"
#include "model/dayplan.h"
#include "model/taskitem.h"
#include "store/taskmap.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

class Router;
class Store;
// The meta-object needs the whole class of a pointer it exposes.
Q_MOC_INCLUDE("navigation/router.h")

/// The calendar's state: the shown day and its week, the week's events as the server last sent
/// them, and everything the day shows of them and of the store's tasks (the all-day strip, the
/// blocks of the hour grid, the current-time marker), plus the day-plan request.
///
/// The state lives as long as the calendar is shown. Every change of the day fetches its week; an
/// answer that arrives after the day has changed again is dropped, and a failure keeps the events
/// already loaded. The store's tasks and user, and its minute clock, are followed as they change.
class CalendarController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    /// The shown day; today at first.
    Q_PROPERTY(QDate day READ day NOTIFY dayChanged)
    /// The shown day with its weekday, day and month in full, without the year.
    Q_PROPERTY(QString dayTitle READ dayTitle NOTIFY dayChanged)
    /// The shown week in the locale's order: [{weekday, number, selected, today}].
    Q_PROPERTY(QVariantList weekDays READ weekDays NOTIFY weekDaysChanged)
    /// A fetch is running that started while no event was loaded.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    /// The banner asking to reconnect calendar accounts; empty when none needs it.
    Q_PROPERTY(QString reconnectText READ reconnectText NOTIFY eventsChanged)
    /// The all-day strip: the day's all-day events, then the tasks due that day:
    /// [{kind: "event" | "task", id, title}].
    Q_PROPERTY(QVariantList allDayItems READ allDayItems NOTIFY dayContentChanged)
    /// Event cards and task blocks of the grid in drawing order:
    /// [{kind: "event" | "task", id, title, subtitle, accentBar, x, y, width, height}].
    Q_PROPERTY(QVariantList blocks READ blocks NOTIFY dayContentChanged)
    /// {shown, x, y, width} of the current-time marker.
    Q_PROPERTY(QVariantMap nowMarker READ nowMarker NOTIFY dayContentChanged)
    /// The width of the hour grid (labels included), which the blocks are laid out in.
    Q_PROPERTY(qreal gridWidth READ gridWidth WRITE setGridWidth NOTIFY gridWidthChanged)
    Q_PROPERTY(qreal hourHeight READ hourHeight CONSTANT)
    Q_PROPERTY(qreal gridHeight READ gridHeight CONSTANT)
    /// The labels of the hour rows, 07:00 to 22:00, as the hour alone in the user's locale.
    Q_PROPERTY(QStringList hourLabels READ hourLabels CONSTANT)
    /// A day-plan request is running.
    Q_PROPERTY(bool planning READ planning NOTIFY planningChanged)
    /// "Plan my day" can be pressed: no request runs and the day is today or later.
    Q_PROPERTY(bool canPlan READ canPlan NOTIFY canPlanChanged)
    /// A plan has arrived: the plan sheet is up.
    Q_PROPERTY(bool hasPlan READ hasPlan NOTIFY planChanged)

public:
    explicit CalendarController(QObject* parent = nullptr);

    /// The store whose tasks and user the calendar shows: `Store::shared()` unless another one is
    /// set before the calendar starts (tests).
    Store* store() const;
    void setStore(Store* store);
    Router* router() const;
    void setRouter(Router* router);

    QDate day() const { return m_day; }
    void setDay(const QDate& day);
    QString dayTitle() const;
    QVariantList weekDays() const;
    bool loading() const { return m_loading; }
    const QList<CalendarEvent>& events() const { return m_events; }
    const QList<QString>& needsReconnect() const { return m_needsReconnect; }
    QString reconnectText() const;
    QVariantList allDayItems() const { return m_allDayItems; }
    QVariantList blocks() const { return m_blocks; }
    QVariantMap nowMarker() const { return m_nowMarker; }
    qreal gridWidth() const { return m_gridWidth; }
    void setGridWidth(qreal width);
    static qreal hourHeight();
    static qreal gridHeight();
    static QStringList hourLabels();
    bool planning() const { return m_planning; }
    bool canPlan() const;
    const std::optional<DayPlan>& plan() const { return m_plan; }
    void setPlan(const std::optional<DayPlan>& plan);
    bool hasPlan() const { return m_plan.has_value(); }

    /// The hour label of `hour` in `locale`: "7 AM" where the locale writes times with a day
    /// period, else the hour alone ("07").
    static QString hourLabel(int hour, const QLocale& locale);
    /// The reconnect banner's text for the names the server gave; empty for none.
    static QString reconnectText(const QList<QString>& names);

    /// Fetches the shown day's week. `loading` shows only while nothing is loaded yet.
    QCoro::Task<> load();
    /// Asks the server to plan the shown day; the answer becomes `plan`, a failure leaves none.
    QCoro::Task<> requestPlan();

    /// What the calendar runs when it appears: starts following the store and fetches the week.
    Q_INVOKABLE void start();
    /// The week buttons: the day moves by `days` (±7).
    Q_INVOKABLE void shiftDay(int days);
    /// A day of the navigator, by its position in `weekDays`.
    Q_INVOKABLE void selectDay(int index);
    /// "Plan my day".
    Q_INVOKABLE void planDay();
    /// The plan sheet has closed.
    Q_INVOKABLE void dismissPlan();
    /// A task chip or block: the main window opens the task at once.
    Q_INVOKABLE void openTask(const QString& taskId);
    /// Where the grid first scrolls to: the row of the hour before now, 07:00 at the earliest.
    Q_INVOKABLE qreal firstScrollY() const;
    /// Shows the events of a reply given as JSON text ({"events", "needsReconnect"}) as if the server
    /// had sent it, with the store's tasks (previews); false when it does not decode.
    Q_INVOKABLE bool present(const QString& json);

Q_SIGNALS:
    void dayChanged();
    void weekDaysChanged();
    void loadingChanged();
    void eventsChanged();
    void dayContentChanged();
    void gridWidthChanged();
    void planningChanged();
    void canPlanChanged();
    void planChanged();

private:
    void setEvents(const QList<CalendarEvent>& events, const QList<QString>& needsReconnect);
    void setLoading(bool loading);
    void setPlanning(bool planning);
    // Starts following the store's tasks, user and clock, once.
    void follow();
    // What the shown day takes from the store's tasks, gathered from all of them.
    void collectTasks();
    // Brings the day's tasks up to date with writes of the store as it announces them.
    void noteWrites(const QList<TaskChange>& changes, bool replaced);
    // Lays the day out again after a change of the tasks, when the day's tasks changed.
    void tasksChanged();
    // Puts the day's tasks in the store's order; whether that order changed.
    bool orderDayTasks();
    void layout();
    void clockTicked();

    QPointer<Store> m_store;
    QPointer<Router> m_router;
    bool m_started = false;
    bool m_following = false;
    QDate m_day;
    QDate m_today;
    QList<CalendarEvent> m_events;
    QList<QString> m_needsReconnect;
    bool m_loading = false;
    quint64 m_loadRun = 0;
    qreal m_gridWidth = 0;
    // The shown day's tasks as the store holds them, in its order: due that day, and reminded
    // that day. The records never change, whatever the store writes meanwhile.
    QList<TaskMap::Record> m_dueTasks;
    QList<TaskMap::Record> m_remindedTasks;
    // Their ids, to tell at once whether a write is of one of them.
    QSet<QString> m_dayIds;
    // Since the last layout: a write changed what the day shows, a task came onto the day or left
    // it, the store added or removed a task (which can change the order of others), the whole
    // collection was replaced.
    bool m_dayTouched = false;
    bool m_membersChanged = false;
    bool m_keysChanged = false;
    bool m_replaced = false;
    QVariantList m_allDayItems;
    QVariantList m_blocks;
    QVariantMap m_nowMarker;
    bool m_planning = false;
    std::optional<DayPlan> m_plan;
};
