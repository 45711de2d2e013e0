#pragma once

#include "model/dayplan.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class CalendarController;
class Store;

/// The "Plan my day" sheet's state: the server's plan as it came, the calendar switch, and the
/// apply, which sends the placed items back untouched and then, whatever the server answered,
/// syncs the store, lets the calendar reload its week and closes the sheet.
class PlanSheetController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    /// The calendar that asked for the plan: the sheet shows its plan and reloads it after applying.
    Q_PROPERTY(CalendarController* calendar READ calendar WRITE setCalendar NOTIFY planChanged)
    /// The placed items in the plan's order: [{taskId, time, title, length, separator}].
    Q_PROPERTY(QVariantList items READ items NOTIFY planChanged)
    /// The tasks that do not fit, each as "• title".
    Q_PROPERTY(QStringList unplaced READ unplaced NOTIFY planChanged)
    /// The sentence shown instead of the items when there are none; empty when there are items.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY planChanged)
    /// Whether the planned blocks also go into the user's calendar; on at first.
    Q_PROPERTY(bool addToCalendar READ addToCalendar WRITE setAddToCalendar NOTIFY addToCalendarChanged)
    Q_PROPERTY(bool applying READ applying NOTIFY applyingChanged)
    /// "Apply" can be pressed: the plan has items and no apply runs.
    Q_PROPERTY(bool canApply READ canApply NOTIFY canApplyChanged)

public:
    explicit PlanSheetController(QObject* parent = nullptr);

    CalendarController* calendar() const { return m_calendar; }
    void setCalendar(CalendarController* calendar);
    const std::optional<DayPlan>& plan() const { return m_plan; }
    void setPlan(const std::optional<DayPlan>& plan);
    QVariantList items() const;
    QStringList unplaced() const;
    QString emptyText() const;
    bool addToCalendar() const { return m_addToCalendar; }
    void setAddToCalendar(bool add);
    bool applying() const { return m_applying; }
    bool canApply() const;

    /// The store synced after applying: `Store::shared()` unless another one is set (tests).
    Store* store() const;
    void setStore(Store* store);

    /// A plan time as the row shows it: the locale's short time, or empty when it reads in neither
    /// the ISO nor the local form.
    static QString startText(const QString& start);
    /// Sends the items, then syncs, reloads the calendar and closes. Goes on to its end when the
    /// sheet closes meanwhile.
    QCoro::Task<> apply();
    /// The "Apply" button and Return: `applying` at once, then `apply()`.
    Q_INVOKABLE void startApply();
    /// Shows a plan given as JSON text as if the server had sent it (previews); false when it does
    /// not decode.
    Q_INVOKABLE bool present(const QString& json);

Q_SIGNALS:
    void planChanged();
    void addToCalendarChanged();
    void applyingChanged();
    void canApplyChanged();
    void dismissRequested();

private:
    void setApplying(bool applying);

    QPointer<CalendarController> m_calendar;
    QPointer<Store> m_store;
    std::optional<DayPlan> m_plan;
    bool m_addToCalendar = true;
    bool m_applying = false;
};
