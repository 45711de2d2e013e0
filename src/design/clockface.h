#pragma once

#include <QLocale>
#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

/// The faces of a time picker in the user's locale: a 12-hour locale picks an hour from 12, 1 … 11
/// and a period (AM or PM, before or after the hour as its time format puts it), a 24-hour one an
/// hour from 00 … 23 (unpadded when its format is). Hours travel as 0 to 23 either way.
class ClockFace : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool twelveHour READ twelveHour CONSTANT)
    Q_PROPERTY(bool periodFirst READ periodFirst CONSTANT)
    Q_PROPERTY(QStringList hourTitles READ hourTitles CONSTANT)
    Q_PROPERTY(QStringList minuteTitles READ minuteTitles CONSTANT)
    Q_PROPERTY(QStringList periodTitles READ periodTitles CONSTANT)

public:
    explicit ClockFace(QObject* parent = nullptr);
    explicit ClockFace(const QLocale& locale, QObject* parent = nullptr);

    bool twelveHour() const { return m_twelveHour; }
    bool periodFirst() const { return m_periodFirst; }
    QStringList hourTitles() const { return m_hourTitles; }
    QStringList minuteTitles() const { return m_minuteTitles; }
    QStringList periodTitles() const { return m_periodTitles; }

    /// The row of the hour picker that shows `hour` (0 to 23).
    Q_INVOKABLE int hourIndex(int hour) const;
    /// 0 before noon, 1 after; always 0 on a 24-hour face.
    Q_INVOKABLE int periodIndex(int hour) const;
    /// The hour (0 to 23) that a row of the hour picker and a period stand for.
    Q_INVOKABLE int hourOf(int hourIndex, int periodIndex) const;

private:
    bool m_twelveHour = false;
    bool m_periodFirst = false;
    QStringList m_hourTitles;
    QStringList m_minuteTitles;
    QStringList m_periodTitles;
};
