#pragma once

#include "detail/core/repeateditorstate.h"

#include <QDateTime>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

/// The custom repeat editor for QML: the rule being composed and its cells, pickers and texts.
/// `start` loads a rule and its anchor; `done` hands the cleaned rule to `saved`. Names of days
/// and months follow the user's locale.
class RepeatEditorController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// The frequency's index: 0 hourly … 4 yearly.
    Q_PROPERTY(int freq READ freq WRITE setFreq NOTIFY changed)
    /// "Hourly" … "Yearly", in index order.
    Q_PROPERTY(QStringList frequencyTitles READ frequencyTitles CONSTANT)
    /// The interval as stored; a rule from elsewhere may hold one outside 1 to 999.
    Q_PROPERTY(qint64 interval READ interval NOTIFY changed)
    Q_PROPERTY(QString intervalLabel READ intervalLabel NOTIFY changed)
    /// The rule as it now stands, in one line.
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    /// Weekly row, from the locale's first weekday: {weekday, symbol, name, selected}.
    Q_PROPERTY(QVariantList weekdayCells READ weekdayCells NOTIFY changed)
    /// Days 1 to 31: {value, text, selected}.
    Q_PROPERTY(QVariantList monthDayCells READ monthDayCells NOTIFY changed)
    /// Months 1 to 12: {value, text, selected}.
    Q_PROPERTY(QVariantList monthCells READ monthCells NOTIFY changed)
    Q_PROPERTY(bool hasSetPos READ hasSetPos NOTIFY changed)
    /// The "Which" picker: {value, title} for first … fifth and last, and the shown index.
    Q_PROPERTY(QVariantList ordinalOptions READ ordinalOptions CONSTANT)
    Q_PROPERTY(int ordinalIndex READ ordinalIndex NOTIFY changed)
    /// The "Day" picker: Sunday … Saturday, then day, weekday, weekend day; and the shown index.
    Q_PROPERTY(QStringList kindTitles READ kindTitles CONSTANT)
    Q_PROPERTY(int kindIndex READ kindIndex NOTIFY changed)

public:
    explicit RepeatEditorController(QObject* parent = nullptr);

    /// Loads `rule` (a `RepeatRule`) with the day that supplies defaults.
    Q_INVOKABLE void start(const QVariant& rule, const QDateTime& anchor);

    int freq() const { return int(m_state.rule().freq); }
    void setFreq(int freq);
    static QStringList frequencyTitles();
    qint64 interval() const { return m_state.rule().interval; }
    QString intervalLabel() const;
    QString summary() const { return m_state.rule().summary(); }
    QVariantList weekdayCells() const;
    QVariantList monthDayCells() const;
    QVariantList monthCells() const;
    bool hasSetPos() const { return m_state.rule().setPos.has_value(); }
    static QVariantList ordinalOptions();
    int ordinalIndex() const;
    static QStringList kindTitles();
    int kindIndex() const;

    /// The stepper's value after the user moved it (never called for the value it was given).
    Q_INVOKABLE void setInterval(int interval);
    Q_INVOKABLE void toggleWeekday(int weekday);
    Q_INVOKABLE void toggleMonthDay(int day);
    Q_INVOKABLE void toggleMonth(int month);
    /// The monthly segments: true for "On the…", false for "Each".
    Q_INVOKABLE void setMonthlyPosition(bool onThe);
    Q_INVOKABLE void setYearlyDaysOfWeek(bool on);
    Q_INVOKABLE void setOrdinalIndex(int index);
    Q_INVOKABLE void setKindIndex(int index);
    /// Hands the cleaned rule to `saved`.
    Q_INVOKABLE void done();

    RepeatRule rule() const { return m_state.rule(); }

Q_SIGNALS:
    void changed();
    /// A `RepeatRule`.
    void saved(const QVariant& rule);

private:
    template <typename Edit> void edit(Edit&& change);

    RepeatEditorState m_state{RepeatRule(), RepeatEditorState::AnchorValues()};
};
